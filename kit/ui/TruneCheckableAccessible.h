#pragma once

#include <QAccessible>

class QAbstractButton;

// Makes every accessible action of the checkable `button` (press and toggle) click it, as a
// pointer or the keyboard does, so that whatever acts on `clicked` acts on it too; the stock
// toggle action only flips the check, which then no longer says what the button stands for.
// `role` is how assistive technology reads it; a page tab also reads as selected while checked.
// Its words name no key for those actions, whatever "&" they hold.
// Called once, from the button's constructor or right after it.
void truneActOnCheckableByClick(QAbstractButton& button, QAccessible::Role role);
