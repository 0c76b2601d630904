#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <stop_token>

class TruneAppLogger;

// What the studio's view model reaches outside itself. real() gives the user's own folders and
// the system's services; tests replace folders, the clock, the size measure, the logger or the
// feed time-out.
struct UpdateStudioEnvironment {
    QStringList searchDirectories;    // where installed apps are looked for
    QString libraryRoot;              // the Library folder leftovers are looked for in
    QString trashFolder;              // the folder that holds trashed items
    QString configFolder;             // settings and history
    TruneAppLogger* logger = nullptr; // not owned; outlives the view model
    std::function<QDateTime()> now;
    // Measures spans such as a toast's time on screen: unlike `now`, never set back or forward.
    std::function<std::chrono::steady_clock::time_point()> steadyNow = [] { return std::chrono::steady_clock::now(); };
    // The allocated size of a bundle; called on worker threads, several at once. Once `stop` is
    // requested it may end early with a partial figure, which is then not used.
    std::function<qint64(const QString& path, std::stop_token stop)> measureSize;
    // Orders names for the user. real() gives the collation category's locale (LC_ALL, LC_COLLATE,
    // LANG), and the C locale where it names none, which orders names by English rules.
    QLocale locale;
    // The user's regional format, whatever the interface language: writes dates and times. real()
    // gives the time category's (LC_ALL, LC_TIME, LANG), and the C locale where it names none,
    // which leaves dates and times to the interface language.
    QLocale regionalFormat;
    // Hands a link to the desktop and waits for its answer (whether it showed it); called on
    // worker threads.
    std::function<bool(const QUrl&)> openUrl;
    // How long an update check waits for the next bytes of a feed.
    double feedTimeoutSeconds = 10;

    static UpdateStudioEnvironment real();
};
