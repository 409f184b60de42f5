#pragma once
// The items a node's children had in the tree, taken out at once
// (TreePort::TakeChildItems), and the nodes they carry, freed on the
// user-interface thread: a few at once; many (a big node's children,
// dropped by a refresh) a slice at a time on a timer of the list's window,
// so that the window keeps answering while a million of them go. When the
// tree itself goes (its window closes), what it holds is handed over and
// freed the same way on a timer of its own. Until freed, a waiting node is
// found by its id as any node is, with no tree item.

#include <cstddef>

#include "platform/ControlPorts.h"

// Takes every item below item out of the tree and frees them with their
// nodes: at once when they are few or no timer can run, else in slices.
void TakeAndFreeChildItems(platform::TreeItem item);
// Frees the next slice; false once none wait (the timer's work).
bool FreeTakenNodesSlice();
// The tree goes: the items it took and has not freed are handed over with
// their nodes (and the rows the list dropped as it goes with it), a few
// freed at once and the rest a slice at a time after the tree has gone.
void HandOverTakenNodes(platform::TreePort& tree);
// Frees every item and node still waiting, now (the tree goes whole).
void FreeAllTakenNodes();
// The program ends: what still waits goes now, its memory with the process.
void FreeTakenNodesAtEnd();
// The nodes freed so far (the tests' count of the work).
size_t CountFreedTakenNodes();
// Whether taken items still wait to be freed.
bool AreTakenNodesWaiting();
// Up to this many children go at once; more wait for the timer.
constexpr size_t kTakenNodesAtOnce = 4096;
// The most items one slice frees (a slice also ends after a few ms).
constexpr size_t kTakenItemsPerSlice = 16384;
