#pragma once

namespace tv {

// The numbers are stored in the settings slot: never renumber.
enum class ControlModes { Buttons = 0, Accelerometer = 1, MindControl = 2 };
enum class QualityLevels { Low = 0, Mid = 1, High = 2 };
enum class DifficultyLevels { Hard = 0, Normal = 1, Easy = 2 };

}  // namespace tv
