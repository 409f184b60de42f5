/*
 * Saves a profile's favourites and, only when that fails, shows an error box and returns false.
 */
#include "model/services/FavoritesSaving.h"

#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ShellPorts.h"

bool SaveFavoritesOrSay(const CServerProfile& profile)
{
    if (profile.SaveFavorites())
        return true;
    platform::ShowMessageBox(LoadResourceText(ids::kStrFavoritesNotSaved), platform::kMbOk | platform::kMbIconError);
    return false;
}
