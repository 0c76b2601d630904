#pragma once

#include <QByteArrayView>
#include <QString>

// The text of `utf8` as it is written, each invalid sequence replaced by U+FFFD. Unlike
// QString::fromUtf8 it keeps a byte order mark at the start: in what a tool prints, or in a
// string of a document, that is a character like any other, and a name that begins with one
// must not read as another name.
QString truneUtf8Text(QByteArrayView utf8);

// Appends the text of `utf8` to `text`, read as truneUtf8Text reads it.
void truneAppendUtf8Text(QString& text, QByteArrayView utf8);
