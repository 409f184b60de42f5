#pragma once
// What a book's tab strip needs: the width that shows every tab's name
// without scroll arrows.

class wxWindow;

// The book's least width with every tab shown (the pages' own least width
// included); 0 when the toolkit below cannot tell.
int WidthShowingEveryTab(wxWindow& book);
