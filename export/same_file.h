// Whether two paths name one file, so that the export never overwrites what it still reads.
#ifndef BWSHADE_EXPORT_SAME_FILE_H
#define BWSHADE_EXPORT_SAME_FILE_H

namespace bwshade {

// True when both paths exist and lead to the same file (through links too); false when either
// is null or does not exist.
bool NameSameFile(const char* first, const char* second);

}  // namespace bwshade

#endif  // BWSHADE_EXPORT_SAME_FILE_H
