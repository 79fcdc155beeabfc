#pragma once

#include "accesslevel.h"

#include <optional>

// A folder of the device tree: its text and its icon. A folder of the same text is shared by the rows
// that name it.
struct TreeFolder
{
    const char *text = nullptr;
    const char *icon = nullptr;
};

// Where a catalog row's windows stand in the device tree. A "%1" in a text is the instance's number.
// Built as TreePlace::in(text, icon, folder, subfolder), then narrowed: .needing(right), .only(model),
// .ltHas(count), .numberedFrom(first).
struct TreePlace
{
    enum class Models { Both, LT, NT };

    // The item's text; nullptr for a window the tree does not offer.
    const char *text = nullptr;
    const char *icon = nullptr;
    // The top-level folder above the item and a folder under that one, both optional.
    TreeFolder folder;
    TreeFolder subfolder;
    // The right a level needs to see the item; none when every level sees it.
    std::optional<AccessLevel::Right> right = std::nullopt;
    Models models = Models::Both;
    // How many instances the LT offers when fewer than the row's count.
    int ltCount = -1;
    // The number of the first instance in the texts.
    int firstNumber = 1;

    static constexpr TreePlace in(const char *text, const char *icon, TreeFolder folder = {}, TreeFolder subfolder = {})
    {
        return {.text = text, .icon = icon, .folder = folder, .subfolder = subfolder};
    }
    constexpr TreePlace needing(AccessLevel::Right needed) const { return with(&TreePlace::right, {needed}); }
    constexpr TreePlace only(Models model) const { return with(&TreePlace::models, model); }
    constexpr TreePlace ltHas(int count) const { return with(&TreePlace::ltCount, count); }
    constexpr TreePlace numberedFrom(int first) const { return with(&TreePlace::firstNumber, first); }

private:
    // This place with one of its fields changed.
    template <class Field> constexpr TreePlace with(Field TreePlace::*field, Field value) const
    {
        TreePlace place = *this;
        place.*field = value;
        return place;
    }
};
