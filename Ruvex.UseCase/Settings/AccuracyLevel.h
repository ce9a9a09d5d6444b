#pragma once
// How hard the alignment works: a quick single pass or the precise search.

namespace Ruvex::UseCase::Settings {

enum class AccuracyLevel { Speed = 0, Accuracy = 1 };

}  // namespace Ruvex::UseCase::Settings
