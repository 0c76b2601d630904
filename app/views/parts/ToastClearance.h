#pragma once

#include <QList>

class QWidget;

// Controls a toast must never cover, such as a screen's main button near the bottom edge: a screen
// marks them, and the studio rests its toast above those of the screen it shows.
void keepClearOfToast(QWidget& control);

// The marked controls inside `screen` that are shown now.
QList<QWidget*> controlsKeptClearOfToast(const QWidget& screen);
