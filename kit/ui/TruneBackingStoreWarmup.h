#pragma once

class QWidget;

// Readies a top-level window's backing store before the window is first shown: makes its native
// window (still hidden), sizes the store and makes the store's pages present in one call. The
// first frame writes every pixel of a store just mapped, megabytes of fresh memory, and where page
// faults are dear (a virtual machine) taking them one at a time costs more than the painting. Meant
// for a window that has its first size; a store resized later is faulted as usual.
void truneWarmBackingStore(QWidget& window);
