#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The texts of the messages Qt logs from any thread, for the life of the object; they are not
// printed meanwhile.
class QtMessageCapture final {
public:
    QtMessageCapture() { s_previous = qInstallMessageHandler(&QtMessageCapture::record); }
    ~QtMessageCapture()
    {
        qInstallMessageHandler(s_previous);
        const std::lock_guard guard(s_lock);
        s_texts.clear();
    }

    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    QStringList texts() const
    {
        const std::lock_guard guard(s_lock);
        return s_texts;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        const std::lock_guard guard(s_lock);
        s_texts.append(text);
    }

    static inline std::mutex s_lock;
    static inline QStringList s_texts;
    static inline QtMessageHandler s_previous = nullptr;
};
