/*
 * Builds the program's own menu of three commands on the view model: checking all updates,
 * upgrading all Homebrew packages, and showing or hiding the Homebrew console, with a divider
 * before the last. Every closure holds a raw pointer to the view model, so the model must outlive
 * the menu. Titles and enabled states are worked out from the model whenever the menu calls them.
 */
#include "app/UpdateStudioCommands.h"

#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"

#include <QTimer>

using namespace Qt::StringLiterals;

TruneCustomMenu updateStudioCommandMenu(UpdateStudioViewModel& viewModel)
{
    UpdateStudioViewModel* model = &viewModel;
    // Each title is a closure rather than a string, so model->t picks the language when the menu
    // asks for it, and a change of language shows without rebuilding the menu.
    const auto title = [model](QString en, QString tr) -> TruneMenuTitle {
        return [model, en = std::move(en), tr = std::move(tr)] { return model->t(en, tr); };
    };
    return TruneCustomMenu(u"TruneUpdate"_s,
        {
            TruneMenuElement::item({.title = title(u"Check All Updates"_s, u"Tüm Güncellemeleri Denetle"_s),
                .keyEquivalent = u"r"_s,
                .modifiers = Qt::ControlModifier,
                .isEnabled =
                    [model] {
                        const StudioState& state = model->state();
                        // Disabled while a check or any brew command is running, so this item
                        // cannot start a check on top of one.
                        return !state.isCheckingUpdates && !state.isBrewCommandRunning;
                    },
                // Returns at once; the check starts from the event loop.
                .action = [model] { QTimer::singleShot(0, model, [model] { model->refreshAllAndCheckUpdates(); }); }}),
            TruneMenuElement::item({.title = title(u"Upgrade All Homebrew"_s, u"Tüm Homebrew Paketlerini Yükselt"_s),
                .keyEquivalent = u"u"_s,
                .modifiers = Qt::ControlModifier | Qt::ShiftModifier,
                .isEnabled =
                    [model] {
                        const StudioState& state = model->state();
                        // Counts dependencies as well: with 0 outdated packages and 2 outdated
                        // dependencies, the item is still enabled.
                        const bool anythingOutdated = StudioDerived::outdatedBrewCount(state) > 0
                            || StudioDerived::outdatedDependencyBrewCount(state) > 0;
                        return anythingOutdated && !state.isBrewCommandRunning;
                    },
                .action = [model] { model->upgradeAllBrew(); }}),
            TruneMenuElement::divider(),
            TruneMenuElement::item({.title = title(u"Toggle Homebrew Console"_s, u"Homebrew Konsolunu Aç/Kapat"_s),
                .keyEquivalent = u"l"_s,
                .modifiers = Qt::ControlModifier | Qt::AltModifier,
                .action = [model] { model->setShowBrewConsole(!model->state().showBrewConsole); }}),
        });
}
