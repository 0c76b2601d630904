#pragma once

class QComboBox;

// Lets assistive technology read `box` by its caption, as it reads every other control: its
// accessible name, else the text of the label whose buddy it is. The stock combo box of this
// platform gives its current entry as its name, so that a screen reader says "Every 6 hours"
// without saying what for. The entry stays its value, and is also read as the box's text; the
// list of entries, while open, is named after the box. Called before the box is first shown.
void truneReadComboBoxByItsCaption(QComboBox& box);
