#pragma once

#include "blockview.h"

#include <QList>
#include <utility>

// Each editor block's defaults: the words its window writes on "Сброс" and into a new configuration,
// register numbers and the bits no setting shows included. Words a window leaves alone are not listed.
class SettingDefaults
{
public:
    using Words = QList<std::pair<int, quint16>>;

    // (image offset, value) of each word, for a model; none for an index the kind does not have.
    static Words words(quint16 model, BlockView::Kind kind, int index);

private:
    static Words link(bool lt, int index);
    static Words mux();
    static Words codec();
    static Words radio(bool lt, int index);
    static Words input(bool lt, int index);
    static Words output(bool lt, int index);
    static Words encoder(int index);
    static Words decoder(int index);
    static Words gpio(bool lt, int index);
    static Words mac();
    static Words phy(bool lt);
    static Words recorder(bool lt);
    static Words amplifier();
};
