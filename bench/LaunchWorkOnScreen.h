#pragma once

#include <QString>
#include <QStringList>

// What the studio window shows once its start-up work is done, as a screen reader reads it: a row
// for every app of the home that names the app first and ends with its size, and the outdated
// Homebrew packages counted as "<casks> cask · <formulae> formulae", the formulae installed as
// dependencies counted apart as " · +<n> dependencies" (or its Turkish equivalent).
struct LaunchWorkOnScreen {
    QStringList appNames;
    int outdatedCasks = 0;
    int outdatedFormulae = 0; // with those installed as dependencies

    // What of it the names read from the window lack, in a few words; empty when they show all.
    QString missingFrom(const QStringList& shownNames) const;
};
