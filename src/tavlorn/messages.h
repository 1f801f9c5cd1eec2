// The fixed texts of the program's error messages. Values follow some of them
// directly; the ones that end in a line feed are complete.
#pragma once

namespace tavlorn {

constexpr char filenameMissingMessage[] = "Error: Filename is missing\n";
constexpr char tooManyParametersMessage[] = "Error: Too many parameters: ";
constexpr char badOptionMessage[] = "Error: Bad option ";
constexpr char creatingOutfileMessage[] = "Error: Creating Outfile ";
constexpr char outfileIsInputMessage[] = "Error: Outfile ";
constexpr char outfileIsInputTail[] = " is the input file\n";
// Followed by the option letter, a blank and the value, with no line end.
constexpr char invalidValueMessage[] = "Error: Invalid value for -";
constexpr char openingFileMessage[] = "Error opening file: ";
constexpr char readingFileMessage[] = "Error reading file: ";
constexpr char offsetWidthMessage[] = "Error: Offset width (-O";
constexpr char offsetWidthTail[] = ") is to small\n";
constexpr char startBeyondEndMessage[] =
    "Error: Start offset beyond end of file\n";
constexpr char writingOutputFailedMessage[] = "Error: Writing output failed\n";

}  // namespace tavlorn
