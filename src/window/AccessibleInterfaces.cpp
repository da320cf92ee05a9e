/*
 * Pairs four controls with the classes that speak for them to assistive tools.
 */
#include "AccessibleInterfaces.h"

#include "AccessibleFactory.h"
#include "flat/TFlatMemo.h"
#include "flat/TFlatMemoAccessible.h"
#include "flat/TFlatProgressBar.h"
#include "flat/TFlatProgressBarAccessible.h"
#include "label/ASLink.h"
#include "label/ASLinkAccessible.h"
#include "platform/TImage.h"
#include "platform/TImageAccessible.h"

void installAccessibleInterfaces()
{
    installAccessibleFactory<TImageAccessible, TImage>();
    installAccessibleFactory<TFlatProgressBarAccessible, TFlatProgressBar>();
    installAccessibleFactory<TFlatMemoAccessible, TFlatMemo>();
    installAccessibleFactory<ASLinkAccessible, TASLink>();
    // A local static is initialised once, so the text events are set up on the first call alone,
    // however often this function runs.
    static const bool eventsInCharacters = [] {
        TFlatMemoAccessible::tellEventsInCharacters();
        return true;
    }();
    Q_UNUSED(eventsInCharacters);
}
