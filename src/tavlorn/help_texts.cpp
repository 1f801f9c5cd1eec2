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
const char replaceContinuation[] = "                   Use SP for SPACE \n";

}  // namespace

void printHelp(char prefix) {
  writeText(out, usageLine);
  writeText(out, "\nOptions:\n");
  for (const char* line : optionLines) {
    if (!line) {
      writeText(out, replaceContinuation);
      continue;
    }
    writeChar(out, prefix);
    writeText(out, line);
  }
  writeChar(out, prefix);
  writeText(out, "? or  ");
  writeChar(out, prefix);
  writeText(out, "h          Show usage \n\n");
  flushChannel(out);
}

void printVersion() {
  writeText(out, "Version: ");
  writeVersionNumber(out);
  writeChar(out, ' ');
  writeText(out, platformWord);
  writeText(out, " Build (");
  writeText(out, buildDate);
  writeText(out, ")\n\n");
  writeText(out, productName);
  writeText(out, " Website\n ");
  writeText(out, websiteAddress);
  writeText(out, "         \n");
  writeText(out, productName);
  writeText(out, " Documentation\n ");
  writeText(out, documentationAddress);
  writeText(out, "                                           \n");
  writeText(out, "Email Contact\n ");
  writeText(out, contactAddress);
  writeText(out, "\n\n");
  flushChannel(out);
}

}  // namespace tavlorn
