// Painting the alignment editor's two sheet grids while scrolling a
// 1,000,000 x 50 sheet pair: one frame is one paint of both grids at the
// size they have in the 980 x 640 window. The first 20,000 rows are full (50
// texts a row, the densest a frame gets), the rest hold 5 texts a row; both
// sides carry pins and weights so that badges and coloured strips are drawn.
// Frames are painted by the raster engine into an image, on Qt's offscreen
// platform, so that no X server's speed enters the figures.
//
//   ScrollDense/Lines:   line steps (60 px) down through the full rows
//   ScrollDense/Pages:   page steps down through the full rows
//   ScrollWhole/Jumps:   jumps spread over all 1,000,000 rows (scroll-bar drags)
//   Attach:              building a grid's cell index and column widths

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"
#include "RuvexGui/Controls/SheetGridControl.h"
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"

namespace {

using Ruvex::Core::Common::Side;
using Ruvex::Core::Comparison::Axis;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;
using Ruvex::Gui::SheetAdjustEditViewModel;
using Ruvex::Gui::SheetGridControl;

constexpr int Rows = 1'000'000;
constexpr int Columns = 50;
constexpr int DenseRows = 20'000;

QApplication& App() {
  static int argc = 1;
  static char name[] = "SheetGridBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::shared_ptr<const Sheet> BigSheet(const std::string& name, int salt) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(DenseRows) * Columns + static_cast<std::size_t>(Rows - DenseRows) * 5);
  for (int r = 0; r < Rows; ++r) {
    if (r < DenseRows) {
      for (int c = 0; c < Columns; ++c)
        cells.emplace_back(r, c, "v" + std::to_string((r * 31 + c * 7 + salt) % 100000));
    } else {
      for (int k = 0; k < 5; ++k) {
        const int c = (r * 7 + k * 10) % Columns;
        cells.emplace_back(r, c, "t" + std::to_string((r + salt) % 1000003));
      }
    }
  }
  // The far corner fixes the extent at exactly 1,000,000 x 50.
  cells.emplace_back(Rows - 1, Columns - 1, "end");
  return std::make_shared<const Sheet>(name, std::move(cells), nullptr);
}

struct Pair {
  Pair() : vm(BigSheet("A", 0), BigSheet("B", 13), {}, true, true) {
    for (int i = 0; i < 200; ++i) {
      (void)vm.TryAddRowPin(i * 4000, i * 4000 + 1);
      vm.Cycle(vm.Weights(Axis::Row, i % 2 ? Side::A : Side::B), i * 37);
    }
    vm.Cycle(vm.Weights(Axis::Column, Side::A), 3);
    for (auto* grid : {&a, &b}) {
      grid->resize(466, 540);  // a grid's share of the 980 x 640 window
      grid->show();
    }
    a.Attach(&vm, Side::A);
    b.Attach(&vm, Side::B);
    QApplication::processEvents();
  }
  void Frame(QImage& image) {
    for (auto* grid : {&a, &b}) {
      grid->viewport()->render(&image);
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  SheetAdjustEditViewModel vm;
  SheetGridControl a;
  SheetGridControl b;
};

Pair& Shared() {
  App();
  static Pair* pair = new Pair();
  return *pair;
}

void Scroll(benchmark::State& state, double step, double limit) {
  Pair& pair = Shared();
  QImage image(pair.a.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  double y = 0;
  for (auto _ : state) {
    y += step;
    if (y > limit) y = 0;
    pair.a.SetOffset({0, y});
    pair.b.SetOffset({0, y});
    pair.Frame(image);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ScrollDenseLines(benchmark::State& state) { Scroll(state, 60, DenseRows * 20.0); }
void ScrollDensePages(benchmark::State& state) {
  Scroll(state, Shared().a.PageScrollSize().height(), DenseRows * 20.0);
}
void ScrollWholeJumps(benchmark::State& state) { Scroll(state, Rows * 20.0 / 997, Rows * 20.0); }

void Attach(benchmark::State& state) {
  Pair& pair = Shared();
  for (auto _ : state) {
    SheetGridControl grid;
    grid.Attach(&pair.vm, Side::A);
    benchmark::DoNotOptimize(grid.Extent());
  }
}

}  // namespace

BENCHMARK(ScrollDenseLines)->Name("ScrollDense/Lines")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScrollDensePages)->Name("ScrollDense/Pages")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScrollWholeJumps)->Name("ScrollWhole/Jumps")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Attach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
