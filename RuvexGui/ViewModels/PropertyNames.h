/*
 * Defines the compile-time constants that view models hand to their notification calls, such as
 * Properties::Password in SetProperty or Properties::HasAdjustments in RaiseChanged. They are
 * inline constexpr, so the sources that include them share one definition of each. The properties
 * of a target slot are grouped in a SlotNames value per slot, which lets code take a slot's names
 * as a whole instead of picking constants by letter. A PropertyName only views its text, and the
 * string literals used here live for the whole run, so the view stays valid.
 */
#pragma once
// Every property name the view models raise, once: the views and the tests
// listen for these texts, so each is spelt in one place.

#include "RuvexGui/ViewModels/PropertyName.h"

namespace Ruvex::Gui::Properties {

// The PropertyName constructor is explicit and consteval, so each entry wraps its literal in
// braces and is built during compilation; a text known only at run time cannot become a name. The
// compiler does not tie the identifier to the quoted text, so both must be changed together, along
// with whatever listens for that text.
inline constexpr PropertyName Accuracy{"Accuracy"};
inline constexpr PropertyName AgreeEula{"AgreeEula"};
inline constexpr PropertyName AppLocale{"AppLocale"};
inline constexpr PropertyName ArrangeSideBySide{"ArrangeSideBySide"};
inline constexpr PropertyName CanDetectMoves{"CanDetectMoves"};
// In PairingEditViewModel the getter of this name is the negation of settingPassword_, so its
// value flips twice in a password run: at the start and at the end.
inline constexpr PropertyName CanSetPassword{"CanSetPassword"};
inline constexpr PropertyName CheckUpdates{"CheckUpdates"};
inline constexpr PropertyName ClaudePath{"ClaudePath"};
inline constexpr PropertyName CodeCanLink{"CodeCanLink"};
inline constexpr PropertyName CodeCanUnlink{"CodeCanUnlink"};
inline constexpr PropertyName CodeCommandLine{"CodeCommandLine"};
inline constexpr PropertyName CodeFound{"CodeFound"};
inline constexpr PropertyName CodeLinkButton{"CodeLinkButton"};
inline constexpr PropertyName CodeRemoveCommandLine{"CodeRemoveCommandLine"};
inline constexpr PropertyName CodeStatus{"CodeStatus"};
inline constexpr PropertyName CompareByFormula{"CompareByFormula"};
inline constexpr PropertyName CompareByValue{"CompareByValue"};
inline constexpr PropertyName CompareExtras{"CompareExtras"};
inline constexpr PropertyName ConsiderColumnGaps{"ConsiderColumnGaps"};
inline constexpr PropertyName ConsiderRowGaps{"ConsiderRowGaps"};
inline constexpr PropertyName CurrentCommand{"CurrentCommand"};
inline constexpr PropertyName DesktopCanLink{"DesktopCanLink"};
inline constexpr PropertyName DesktopCanUnlink{"DesktopCanUnlink"};
inline constexpr PropertyName DesktopConfigPath{"DesktopConfigPath"};
inline constexpr PropertyName DesktopFound{"DesktopFound"};
inline constexpr PropertyName DesktopLinkButton{"DesktopLinkButton"};
inline constexpr PropertyName DesktopStatus{"DesktopStatus"};
inline constexpr PropertyName DetectMoves{"DetectMoves"};
inline constexpr PropertyName EditPairingCommand{"EditPairingCommand"};
inline constexpr PropertyName EnableFuzzyNameMatching{"EnableFuzzyNameMatching"};
inline constexpr PropertyName ErrorLog{"ErrorLog"};
inline constexpr PropertyName ExecuteCommand{"ExecuteCommand"};
// SheetAdjustEditViewModel raises this after each change it announces, even when the answer stays
// the same: a second pin raises it although the value was already true. Listeners should take it
// as "something changed", not as a flip.
inline constexpr PropertyName HasAdjustments{"HasAdjustments"};
inline constexpr PropertyName HasMcp{"HasMcp"};
inline constexpr PropertyName HasResult{"HasResult"};
inline constexpr PropertyName IsAccuracy{"IsAccuracy"};
inline constexpr PropertyName IsBookMode{"IsBookMode"};
inline constexpr PropertyName IsBusy{"IsBusy"};
inline constexpr PropertyName IsCodeLink{"IsCodeLink"};
inline constexpr PropertyName IsCodeUnlink{"IsCodeUnlink"};
inline constexpr PropertyName IsDesktopLink{"IsDesktopLink"};
inline constexpr PropertyName IsDesktopUnlink{"IsDesktopUnlink"};
inline constexpr PropertyName IsFolderMode{"IsFolderMode"};
inline constexpr PropertyName IsHome{"IsHome"};
inline constexpr PropertyName IsNotBusy{"IsNotBusy"};
inline constexpr PropertyName IsResult{"IsResult"};
inline constexpr PropertyName IsSheetMode{"IsSheetMode"};
inline constexpr PropertyName IsSpeed{"IsSpeed"};
inline constexpr PropertyName IsThreeWay{"IsThreeWay"};
inline constexpr PropertyName IsThreeWaySelected{"IsThreeWaySelected"};
inline constexpr PropertyName IsTreeMode{"IsTreeMode"};
inline constexpr PropertyName IsTwoWaySelected{"IsTwoWaySelected"};
inline constexpr PropertyName McpHint{"McpHint"};
inline constexpr PropertyName McpMissing{"McpMissing"};
inline constexpr PropertyName McpPath{"McpPath"};
inline constexpr PropertyName McpPathLabel{"McpPathLabel"};
inline constexpr PropertyName Mode{"Mode"};
inline constexpr PropertyName NewCommand{"NewCommand"};
inline constexpr PropertyName Password{"Password"};
inline constexpr PropertyName ProgressIndeterminate{"ProgressIndeterminate"};
inline constexpr PropertyName ProgressValue{"ProgressValue"};
inline constexpr PropertyName Recursive{"Recursive"};
inline constexpr PropertyName ResultIsDesktop{"ResultIsDesktop"};
inline constexpr PropertyName ResultIsFailure{"ResultIsFailure"};
inline constexpr PropertyName ResultNote{"ResultNote"};
inline constexpr PropertyName ResultText{"ResultText"};
inline constexpr PropertyName ResultTitle{"ResultTitle"};
// PairingEditViewModel rebuilds its row vector before announcing this, so pointers or references
// to earlier PairRowVm objects must be fetched again.
inline constexpr PropertyName Rows{"Rows"};
inline constexpr PropertyName Screen{"Screen"};
inline constexpr PropertyName SelectedLanguageIndex{"SelectedLanguageIndex"};
inline constexpr PropertyName SendErrorInfo{"SendErrorInfo"};
inline constexpr PropertyName SendTelemetry{"SendTelemetry"};
inline constexpr PropertyName SettingsToggleText{"SettingsToggleText"};
inline constexpr PropertyName ShowElsewhereWarning{"ShowElsewhereWarning"};
inline constexpr PropertyName ShowErrorLog{"ShowErrorLog"};
inline constexpr PropertyName ShowLegend{"ShowLegend"};
inline constexpr PropertyName ShowPaintedSheets{"ShowPaintedSheets"};
inline constexpr PropertyName ShowResultReport{"ShowResultReport"};
inline constexpr PropertyName ShowSettings{"ShowSettings"};
inline constexpr PropertyName ShowUsage{"ShowUsage"};
// In PairingEditViewModel the value behind this name is an optional text, so a listener has to
// handle its absence as well as a new message.
inline constexpr PropertyName StatusMessage{"StatusMessage"};
inline constexpr PropertyName Steps{"Steps"};
inline constexpr PropertyName TargetWatermark{"TargetWatermark"};
inline constexpr PropertyName TargetWatermarkO{"TargetWatermarkO"};
inline constexpr PropertyName TidyPaintedBooks{"TidyPaintedBooks"};
inline constexpr PropertyName WindowTitle{"WindowTitle"};

// The properties of one target slot of the main window, whose names end in
// the slot's letter.
struct SlotNames {
  // PropertyName has no default constructor, so an initialiser that leaves out a member does not
  // compile. The members are filled by position, however, and two swapped texts would compile, so
  // the order here and in the three values below must change together.
  PropertyName FilePath;
  PropertyName PathText;
  PropertyName PathError;
  // Its text differs from that of PathError, so a listener waiting for this name does not
  // recognise a notification that carries only PathError.
  PropertyName HasPathError;
  PropertyName SelectedSheet;
  PropertyName SheetNames;
};
// Each text is the member's name followed by the slot letter: SlotA.FilePath.Text() gives
// "FilePathA".
inline constexpr SlotNames SlotA{PropertyName{"FilePathA"},      PropertyName{"PathTextA"},
                                 PropertyName{"PathErrorA"},     PropertyName{"HasPathErrorA"},
                                 PropertyName{"SelectedSheetA"}, PropertyName{"SheetNamesA"}};
// Same member order as SlotA. A text copied from there with its final A left in place would still
// compile, but would announce a property of the other slot.
inline constexpr SlotNames SlotB{PropertyName{"FilePathB"},      PropertyName{"PathTextB"},
                                 PropertyName{"PathErrorB"},     PropertyName{"HasPathErrorB"},
                                 PropertyName{"SelectedSheetB"}, PropertyName{"SheetNamesB"}};
// Code that receives a SlotNames works for this slot unchanged: its SelectedSheet member yields
// "SelectedSheetO".
inline constexpr SlotNames SlotO{PropertyName{"FilePathO"},      PropertyName{"PathTextO"},
                                 PropertyName{"PathErrorO"},     PropertyName{"HasPathErrorO"},
                                 PropertyName{"SelectedSheetO"}, PropertyName{"SheetNamesO"}};

}  // namespace Ruvex::Gui::Properties
