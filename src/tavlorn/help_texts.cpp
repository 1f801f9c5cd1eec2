/*
 * Writes the help and version screens piece by piece to a channel. printHelp walks optionLines,
 * putting the prefix before each entry but the null one, and adds the help option after the loop
 * because that line shows the prefix twice. printVersion fills its fixed layout from the shared
 * product texts.
 */
#include "tavlorn/help_texts.h"

#include "io/channels.h"
#include "tavlorn/product_texts.h"

namespace tavlorn {

namespace {

// The option lines, each written after the prefix. Every description starts
// in column 20, counting the prefix. Trailing blanks are part of the text.
const char* const optionLines[] = {
    "s<hexStartOffset> Set startoffset (hex) \n",
    "S<decStartOffset> Set startoffset (dec) \n",
    "l<Lenght>         Length of the dump (hex) \n",
    "L<Lenght>         Length of the dump (dec) \n",
    "w<Width>          Sets data output width   (dec,default=16)\n",
    "O<Width>          Sets offset output width (dec,default=8)\n",
    "r<x>              Sets the replace char to <x> (default='.') \n",
    nullptr,  // the unprefixed continuation of the line above
    "o<Outfile>        Redirect output to <Outfile> \n",
    "nc                Do not display character data\n",
    "v                 Display version information\n",
};
// 19 blanks, where an option line has its prefix and 18 characters, so the text lines up in column
// 20.
const char replaceContinuation[] = "                   Use SP for SPACE \n";

}  // namespace

void printHelp(Channel& to, char prefix) {
  writeText(to, usageLine);
  writeText(to, "\nOptions:\n");
  for (const char* line : optionLines) {
    if (!line) {
      writeText(to, replaceContinuation);
      continue;
    }
    writeChar(to, prefix);
    writeText(to, line);
  }
  // Prefix, `? or  `, prefix, then `h` and ten blanks make 1 + 6 + 1 + 11 = 19 characters, so this
  // description starts in column 20 too.
  writeChar(to, prefix);
  writeText(to, "? or  ");
  writeChar(to, prefix);
  writeText(to, "h          Show usage \n\n");
  flushChannel(to);
}

void printVersion(Channel& to) {
  writeText(to, "Version: ");
  writeVersionNumber(to);
  writeChar(to, ' ');
  writeText(to, platformWord);
  writeText(to, " Build (");
  writeText(to, buildDate);
  writeText(to, ")\n\n");
  writeText(to, productName);
  // The blank after the line feed indents the address that follows.
  writeText(to, " Website\n ");
  writeText(to, websiteAddress);
  writeText(to, "         \n");
  writeText(to, productName);
  writeText(to, " Documentation\n ");
  writeText(to, documentationAddress);
  writeText(to, "                                           \n");
  writeText(to, "Email Contact\n ");
  writeText(to, contactAddress);
  writeText(to, "\n\n");
  flushChannel(to);
}

}  // namespace tavlorn
