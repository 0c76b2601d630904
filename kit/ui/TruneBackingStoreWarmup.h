#pragma once

class QWidget;

// Readies a top-level window's backing store before the window is first shown: makes its native
// window (still hidden) and sizes the store at once, then makes the store's pages present and
// touches each of them on another thread; showing the window waits for that thread. The first
// frame writes every pixel of a store just mapped, megabytes of fresh memory, and where page
// faults are dear (a virtual machine) taking them one at a time costs more than the painting. Meant
// for a window that has its first size; a store resized later is faulted as usual.
void truneWarmBackingStore(QWidget& window);
