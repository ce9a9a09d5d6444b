#pragma once
// The main window: the mode and way selectors, the targets O, A and B with
// their path boxes, pickers, drop targets and sheet lists, the Run and
// edit-pairing buttons, the log console with its progress bar, the resize
// grip and the settings pane. It fills the main view model's user-interface
// callbacks with the application's dialogs and editors, saves its geometry
// (one save per burst of changes) and keeps the console at its height when
// rows appear or disappear.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QGridLayout;

namespace Ruvex::Gui {

class CollapsibleHeightGrid;
class MainViewModel;
enum class TargetSlot;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int InitialWidth = 860;
  static constexpr int InitialHeight = 700;
  static constexpr int MinimumWidth = 610;

  MainWindow();
  ~MainWindow() override;

  // Attaches the view model: fills its callbacks, restores the saved
  // geometry and follows its properties. The window does not own it.
  void SetDataContext(MainViewModel* vm);
  MainViewModel* DataContext() const { return vm_; }
  // The deepest visible window this window owns; new dialogs go over it.
  QWidget* DialogOwner();

  // Replaces the application's pickers (tests have no native dialogs to drive).
  struct Pickers {
    std::function<std::optional<std::string>(const QString& title, const std::optional<std::string>& start)> File;
    std::function<std::optional<std::string>(const QString& title, const std::optional<std::string>& start)> Folder;
  };
  void SetPickers(Pickers pickers) { pickers_ = std::move(pickers); }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TargetRow {
    QFrame* Row = nullptr;
    QLineEdit* PathBox = nullptr;
    QPushButton* Browse = nullptr;
    QComboBox* Sheets = nullptr;
  };

  void Build();
  QWidget* BuildHeader();
  QWidget* BuildTargets();
  QWidget* BuildResultRow();
  QWidget* BuildGripRow();
  QWidget* BuildSettingsPane();
  TargetRow BuildTargetRow(TargetSlot slot);
  void FillCallbacks();
  void OnPropertyChanged(std::string_view property);
  void SyncState();
  void SyncResultText();
  void KeepConsoleHeight(std::initializer_list<std::pair<QWidget*, bool>> visibilities);
  void RestoreWindowGeometry();
  void ScheduleGeometrySave();
  void PersistWindowGeometry();
  TargetRow& Row(TargetSlot slot);
  std::optional<std::string> PickFile(const QString& title, const std::optional<std::string>& start);
  std::optional<std::string> PickFolder(const QString& title, const std::optional<std::string>& start);

  MainViewModel* vm_ = nullptr;
  std::size_t token_ = 0;
  Pickers pickers_;
  bool savingSuppressed_ = true;
  bool savePending_ = false;
  bool startupRan_ = false;
  bool dragging_ = false;
  int dragStartY_ = 0;
  int dragStartHeight_ = 0;

  QWidget* header_ = nullptr;
  std::array<QRadioButton*, 4> modeButtons_{};
  QRadioButton* twoWay_ = nullptr;
  QRadioButton* threeWay_ = nullptr;
  QFrame* card_ = nullptr;
  std::array<TargetRow, 3> rows_;
  QFrame* separatorO_ = nullptr;
  QPushButton* editPairing_ = nullptr;
  QPushButton* execute_ = nullptr;
  CollapsibleHeightGrid* resultRow_ = nullptr;
  QFrame* resultArea_ = nullptr;
  QPlainTextEdit* resultBox_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QFrame* grip_ = nullptr;
  QToolButton* settingsToggle_ = nullptr;
  QFrame* settingsPane_ = nullptr;
  QWidget* bottomSpacer_ = nullptr;
  std::array<QWidget*, 3> settingsColumns_{};
  QCheckBox* rowGaps_ = nullptr;
  QCheckBox* columnGaps_ = nullptr;
  QCheckBox* detectMoves_ = nullptr;
  QCheckBox* fuzzy_ = nullptr;
  QRadioButton* byValue_ = nullptr;
  QRadioButton* byFormula_ = nullptr;
  QCheckBox* extras_ = nullptr;
  QRadioButton* speed_ = nullptr;
  QRadioButton* accuracy_ = nullptr;
  QCheckBox* openPainted_ = nullptr;
  QCheckBox* openReport_ = nullptr;
};

}  // namespace Ruvex::Gui
