#include "RuvexGui/Controls/CollapsibleHeightGrid.h"

namespace Ruvex::Gui {

CollapsibleHeightGrid::CollapsibleHeightGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  // The layout must not impose its children's minimum height on this widget.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize CollapsibleHeightGrid::sizeHint() const { return {grid_->sizeHint().width(), 0}; }

QSize CollapsibleHeightGrid::minimumSizeHint() const { return {grid_->minimumSize().width(), 0}; }

}  // namespace Ruvex::Gui
