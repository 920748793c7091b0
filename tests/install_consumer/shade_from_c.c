/* shade_from_c INPUT OUTPUT: converts one picture through the export (ASCII paths only). */
#include <bwshade/bwshade.h>
#include <stdio.h>
#include <stdlib.h>

/* Gives 0 if the text and its terminator do not fit, so 4096 takes at most 4095 characters. The
   unsigned cast keeps bytes above 0x7F from passing as negative values. */
static int Widen(const char* narrow, wchar_t* wide, size_t capacity) {
  size_t i = 0;
  for (; narrow[i] != '\0'; ++i) {
    if (i + 1 >= capacity || (unsigned char)narrow[i] > 0x7F) return 0;
    wide[i] = (wchar_t)narrow[i];
  }
  wide[i] = L'\0';
  return 1;
}

int main(int argc, char** argv) {
  wchar_t input[4096];
  wchar_t output[4096];
  if (argc != 3 || !Widen(argv[1], input, 4096) || !Widen(argv[2], output, 4096)) {
    fputs("usage: shade_from_c INPUT OUTPUT (ASCII paths)\n", stderr);
    return 2;
  }
  /* 999 is the one result taken as success. */
  return BMP2BWShade(input, output) == 999 ? EXIT_SUCCESS : EXIT_FAILURE;
}
