#pragma once
// Earlier builds kept the recent filters, hosts and DNs at the root of the
// settings store ("RecentItems\Filters\", "...\Hosts\", "...\DNs\"): their
// keys were made before the settings key they start with. Start-up moves
// those texts into the program's own keys (a text in both keeps its newer
// time) and then removes the stray keys; a move cut short leaves them for
// the next start.

void MoveStrayRecentItems();
