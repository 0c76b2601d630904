/*
 * Shows the first trash-leftover alert in the view model's state as a warning strip with a
 * message, a review button and a close button. sync copies the front alert into m_alert and
 * rebuilds the text, the visibility, the announcement and the button labels from it whenever the
 * trash alerts or the language change. Both buttons act on that copy and do nothing when there is
 * no alert. paintEvent draws a translucent warning fill with a thin line along the bottom edge.
 */
#include "app/views/shell/TrashLeftoverBanner.h"

#include "app/viewmodel/UpdateStudioViewModel.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/ui/TruneAnnouncement.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The alpha of the warning token is replaced by the given opacity, not scaled by it.
QColor warningAt(double opacity)
{
    QColor colour = TruneGlassTokens::warning();
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

class WarningGlyph final : public QWidget {
public:
    explicit WarningGlyph(QWidget* parent)
        : QWidget(parent)
    {
        // A fixed 14 px square keeps the symbol at that size whatever the row's height.
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TruneSymbols::paint(painter, QRectF(rect()), u"exclamationmark.triangle.fill"_s, TruneGlassTokens::warning());
    }
};

} // namespace

TrashLeftoverBanner::TrashLeftoverBanner(UpdateStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_message(new QLabel(this))
    , m_reviewButton(new TrunePrimaryButton(QString(), this))
    , m_closeButton(new TruneGlassButton(QString(), false, this))
{
    setObjectName(u"trashBanner"_s);
    // Marking the banner as a notification prepares it for TruneAnnouncement::announce in sync.
    TruneAnnouncement::markAsNotification(*this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 9, 18, 9);
    row->setSpacing(12);
    row->addWidget(new WarningGlyph(this));

    m_message->setObjectName(u"trashBannerMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(truneFont(12, QFont::Medium));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, TruneGlassTokens::textPrimary());
    m_message->setPalette(palette);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The word-wrapped message takes all the spare width of the row, while the buttons keep their
    // own size.
    row->addWidget(m_message, 1);

    m_reviewButton->setObjectName(u"trashBannerReview"_s);
    row->addWidget(m_reviewButton);
    m_closeButton->setObjectName(u"trashBannerClose"_s);
    m_closeButton->setSymbol(u"xmark"_s);
    m_closeButton->setFont(truneFont(10.5, QFont::DemiBold));
    row->addWidget(m_closeButton);

    // Both buttons act on the alert copied at the last sync, so a click after the alerts empty out
    // does nothing.
    connect(m_reviewButton, &QAbstractButton::clicked, this, [this] {
        if (m_alert)
            m_viewModel.openTrashAlertInUninstaller(*m_alert);
    });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_alert)
            m_viewModel.dismissTrashAlert(*m_alert);
    });
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, [this](StudioFields fields) {
        if (fields.testAnyFlags(StudioField::trashAlerts | StudioField::language))
            sync();
    });
    // The first sync hides the banner when there are no alerts at construction, and announces a
    // waiting alert right away.
    sync();
}

QString TrashLeftoverBanner::message() const
{
    if (!m_alert)
        return {};
    // The name, the number of leftover entries and the formatted total size fill %1, %2 and %3 in
    // whichever language t returns.
    return m_viewModel
        .t(u"'%1' was moved to Trash with %2 leftover files (%3) still in ~/Library."_s,
            u"'%1' Çöp Sepetine taşındı; ~/Library içinde %2 artık dosya (%3) kaldı."_s)
        .arg(m_alert->appName(), QString::number(m_alert->leftovers().size()),
            TruneByteFormatter::format(m_alert->totalSizeBytes()));
}

void TrashLeftoverBanner::sync()
{
    const std::vector<TrashLeftoverAlert>& alerts = m_viewModel.state().trashAlerts;
    // Both the visibility and the shown alert's id are captured before m_alert is replaced, so the
    // new alert can be compared with the old one.
    const bool wasShowing = isVisible();
    const std::optional<QUuid> shownAlert = m_alert ? std::optional(m_alert->id()) : std::nullopt;
    if (alerts.empty())
        m_alert.reset();
    else
        m_alert = alerts.front();

    const QString text = message();
    if (m_message->text() != text)
        m_message->setText(text);
    truneSetAccessibleName(*this, text);
    // With no alert, the banner hides and its text and accessible name are empty.
    setVisible(m_alert.has_value());
    // A new alert is read out; the same one in another language is not.
    if (m_alert && m_alert->id() != shownAlert) {
        TruneAnnouncement::announce(*this, wasShowing);
        emit announced();
    }
    const QString review = truneButtonText(m_viewModel.t(u"Review & Clean"_s, u"İncele ve Temizle"_s));
    if (m_reviewButton->text() != review)
        m_reviewButton->setText(review);
    const QString close = m_viewModel.t(u"Close"_s, u"Kapat"_s);
    m_closeButton->setToolTip(close);
    truneSetAccessibleName(*m_closeButton, close);
}

void TrashLeftoverBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The whole strip gets an 11 % warning fill, and a 0.5 px line at 28 % runs along its bottom
    // edge.
    painter.fillRect(bounds, warningAt(0.11));
    painter.fillRect(QRectF(0, bounds.height() - 0.5, bounds.width(), 0.5), warningAt(0.28));
}
