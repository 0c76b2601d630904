#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A short message on a dark capsule with a soft shadow: a warning triangle for errors, a check
// mark otherwise. A message wider than the banner wraps onto at most three lines, the third
// elided. The widget keeps a transparent margin around the capsule for the shadow; where and for
// how long it shows is up to the screen that owns it (at heightForWidth of the width it gives).
class TruneToastBanner final : public QWidget {
    Q_OBJECT

public:
    struct Symbol {
        QString name;
        QColor color;

        bool operator==(const Symbol&) const = default;
    };

    // How a screen reader meets the message: read out as the toast shows, or only found on the
    // screen, for news that something else on the screen tells.
    enum class Reading { announced, quiet };

    TruneToastBanner(
        const QString& message, bool isError, QWidget* parent = nullptr, Reading reading = Reading::announced);

    const QString& message() const { return m_message; }
    bool isError() const { return m_isError; }
    // The glyph the banner shows in front of the message.
    static Symbol symbol(bool isError);

    // Where the capsule lies inside the widget.
    QRectF capsuleRect() const;
    // Where the symbol is drawn inside the widget.
    QRectF symbolRect() const;
    // The lines of the message as the banner shows them at its width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList linesFor(qreal capsuleWidth) const;

    QString m_message;
    bool m_isError;
    QWidget* m_capsule;
};
