/* host.c: calls the bwshade export from C.
 *
 * Usage: host_c INPUT.bmp OUTPUT.bmp
 *
 * The export takes wide-character paths, so the host widens its narrow arguments with the
 * multibyte conversion of its own locale. The export reports nothing but 999: a host that needs
 * to know more checks the input first and the output afterwards (see host.cpp).
 */
#include <bwshade/bwshade.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

/* A newly allocated wide copy of text, or NULL when the locale cannot convert it. */
static wchar_t* Widen(const char* text) {
  size_t length = mbstowcs(NULL, text, 0);
  wchar_t* wide;
  if (length == (size_t)-1) return NULL;
  wide = malloc((length + 1) * sizeof *wide);
  if (wide != NULL) mbstowcs(wide, text, length + 1);
  return wide;
}

int main(int argc, char** argv) {
  wchar_t* input;
  wchar_t* output;
  int result;
  if (argc != 3) {
    fprintf(stderr, "usage: %s INPUT.bmp OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  setlocale(LC_CTYPE, "");
  input = Widen(argv[1]);
  output = Widen(argv[2]);
  if (input == NULL || output == NULL) {
    fprintf(stderr, "%s: a path cannot be converted in this locale\n", argv[0]);
    free(input);
    free(output);
    return 1;
  }
  result = BMP2BWShade(input, output);
  free(input);
  free(output);
  printf("BMP2BWShade returned %d\n", result);
  return 0;
}
