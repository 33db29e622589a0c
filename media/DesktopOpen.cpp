/*
 * Tries to open the target and, when that fails, shows an error box with the path or address.
 */
#include "media/DesktopOpen.h"

#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

void OpenWithDesktopOrSay(const QString& pathOrUrl) {
    if (OpenWithDesktop(pathOrUrl))
        return;
    ShowMessage(ReplacePlaceholder(Msg(MS_NoHandler), QStringLiteral("1%"), pathOrUrl), Msg(MS_Error),
                TMsgIcon::Error);
}
