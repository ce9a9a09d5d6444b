#pragma once
// A grid that never asks its parent for height: it wants the width an
// ordinary grid would want and a height of 0, so it takes whatever height
// the rest of the window's layout leaves it, down to none, and arranges its
// children in that height. The main window's result log row is one.

#include <QGridLayout>
#include <QWidget>

namespace Ruvex::Gui {

class CollapsibleHeightGrid : public QWidget {
  Q_OBJECT
 public:
  explicit CollapsibleHeightGrid(QWidget* parent = nullptr);

  QGridLayout* Grid() const { return grid_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QGridLayout* grid_;
};

}  // namespace Ruvex::Gui
