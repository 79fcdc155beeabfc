#pragma once

#include "blockview.h"

#include <QList>
#include <utility>

// Each editor block's defaults: the words its window writes on "Сброс" and into a new configuration,
// register numbers and the bits no setting shows included. Words a window leaves alone are not listed.
// New configurations (DevImage::create through the settings description), t530ctl new and each editor's
// "Сброс" take them from here; lt says the model is the T-530LT (ControllerModel).
class SettingDefaults
{
public:
    // (image offset, value) of each word.
    using Words = QList<std::pair<int, quint16>>;

    // A block's words for a model's new configuration; none for an index the kind does not have.
    static Words words(quint16 model, BlockView::Kind kind, int index);

    static Words link(bool lt, int index);
    static Words mux();
    static Words codec();
    // The type a new configuration gives a radio interface, and the interface's words for a type: the
    // radio window's "Сброс" keeps the type it shows.
    static quint16 radioType(int index);
    static Words radio(bool lt, int index, quint16 type);
    static Words input(bool lt, int index);
    static Words output(bool lt, int index);
    static Words encoder(int index);
    static Words decoder(int index);
    static Words gpio(bool lt, int index);
    static Words mac();
    static Words phy(bool lt);
    // The recorder: its level block (output selector 4's bytes) and its selector block.
    static Words recorderLevels(bool lt);
    static Words recorderSelector();
    static Words amplifier();
};
