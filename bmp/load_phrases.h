// The one list of the load's phrases: the words of each outcome where nothing more is known of
// it, which DescribeLoad completes from a report and DescribeVerdict gives as they are.
#ifndef BWSHADE_BMP_LOAD_PHRASES_H
#define BWSHADE_BMP_LOAD_PHRASES_H

#include "bwshade/load_report.h"

namespace bwshade {

const char* OutcomePhrase(LoadOutcome outcome);

}  // namespace bwshade

#endif  // BWSHADE_BMP_LOAD_PHRASES_H
