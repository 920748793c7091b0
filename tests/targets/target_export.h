// The export as this target's hosts reach it.
#ifndef BWSHADE_TESTS_TARGETS_TARGET_EXPORT_H
#define BWSHADE_TESTS_TARGETS_TARGET_EXPORT_H

namespace bwshade::test {

using ShadeFunction = int (*)(const wchar_t* inputPath, const wchar_t* outputPath);

// Null when the export cannot be reached.
ShadeFunction TargetExport();

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_TARGETS_TARGET_EXPORT_H
