#pragma once
// The small grey information mark beside a check box that carries the
// option's tool tip: the "IconInfo" shape, 14 by 14, in #A7B0AB, inside a
// transparent border of padding 2, vertically centred by its row.

#include <QColor>

class QLabel;

namespace Ruvex::Gui::InfoMark {

inline const QColor Color{0xA7, 0xB0, 0xAB};

QLabel* Make();

}  // namespace Ruvex::Gui::InfoMark
