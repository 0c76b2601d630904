#pragma once

// Generated `brew info --json=v2 --installed` and `brew outdated --json=v2` documents shaped like
// real ones (formulae with bottles for eleven platforms, runtime dependencies, several kegs; casks
// with artifacts and zap lists), four formulae to each cask, about 6.5 KB a package, and a
// stand-in brew that prints them.

#include <QByteArray>
#include <QString>

struct BrewDocuments {
    QByteArray info;
    QByteArray outdated;
};

BrewDocuments generatedBrewDocuments(int packages);

// The packages of generatedBrewDocuments(packages) that are outdated and can be upgraded: the
// pinned formulae are left out.
struct OutdatedPackages {
    int formulae = 0;
    int casks = 0;
};
OutdatedPackages outdatedPackagesOf(int packages);

// Writes the documents into `folder` and "<folder>/bin/brew", a shell script that prints them
// with `cat` for the two commands a refresh runs and nothing for any other: the program finds it
// there when `folder` is its bundle's resources.
bool writeStandInBrew(const QString& folder, const BrewDocuments& documents);
