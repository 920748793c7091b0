// The nearest entries of the grey ramps (black and white among them) in closed form, for error
// diffusion, where each pixel's choice waits on the one before: exactly what the plain scan gives.
#ifndef BWSHADE_UTILITIES_DITHER_CHOICES_H
#define BWSHADE_UTILITIES_DITHER_CHOICES_H

namespace bwshade {

// Choose takes a colour's blue, green and red (each 0 to 255), returns its entry and puts the
// entry's channels in chosen.

// Black and white: white where the channels sum to more than 382, half of 765, as a grey ramp of
// one step below.
struct BlackWhiteChoice {
  int Choose(const int* wanted, int* chosen) const {
    const int white = wanted[0] + wanted[1] + wanted[2] > 382 ? 1 : 0;
    for (int c = 0; c < 3; ++c) chosen[c] = white * 255;
    return white;
  }
};

// A uniform grey ramp of kStep levels a step. A grey g lies at squared distance Q - 2gS + 3g^2
// from a colour whose channels sum to S, least for the g nearest S / 3: index round(S / 3kStep).
// A tie would need S / 3kStep to end in one half, which no whole S reaches, 3kStep being odd.
template <int kStep>
struct GreyRampChoice {
  int Choose(const int* wanted, int* chosen) const {
    const int sum = wanted[0] + wanted[1] + wanted[2];
    const int index = (2 * sum + 3 * kStep) / (6 * kStep);
    for (int c = 0; c < 3; ++c) chosen[c] = index * kStep;
    return index;
  }
};

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_DITHER_CHOICES_H
