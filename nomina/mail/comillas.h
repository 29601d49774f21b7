// Shell words: turns a value into text that the POSIX command interpreter
// reads back as exactly that value, so that a value put into a command line
// can never end its argument, start a command, redirect, or expand anything.
//
//   comillas_shell("a b; rm x")   == "'a b; rm x'"
//   comillas_shell("\"dijo $x\"") == "\"dijo \\$x\""
//
// This is the library's only shell quoting; the mail dispatch uses it for
// every value it puts into the agent's command line.
#ifndef NOMINA_MAIL_COMILLAS_H
#define NOMINA_MAIL_COMILLAS_H

#include <string>

// The value as one shell word, by the first rule that applies:
//
//   value                        result                 the shell reads
//   ---------------------------  ---------------------  -----------------
//   "..." (2+ bytes, first and   the same pair, inside  the inside bytes
//   last byte a double quote)    \ " $ ` get a '\'
//   anything else, empty too     '...', each ' as '\''  the value
//
//   ab                  'ab'
//   (empty)             ''
//   it's                'it'\''s'
//   $(touch F); `x` |   '$(touch F); `x` |'
//   "a $b `c` \d "e""   "a \$b \`c\` \\d \"e\""
//   ""                  ""                       (an empty argument)
//   "                   '"'                      (a lone quote is no pair)
//
// Every other byte, newlines and bytes 0x80-0xFF included, is kept as it is:
// the shell gives it back unchanged inside either kind of quotes. A NUL byte
// ends a command line passed to the interpreter; as it always stands after
// the word's opening quote, the line is cut inside that quote and the
// interpreter refuses the line it stands on: nothing the value brings in
// runs (a template of several lines would still run the lines before it).
std::string comillas_shell(const std::string& valor);

// What the interpreter reads back from comillas_shell(valor): the inside of
// a pair of double quotes, or the value itself ("\"texto\"" gives "texto",
// "it's" stays "it's").
std::string lectura_shell(const std::string& valor);

#endif  // NOMINA_MAIL_COMILLAS_H
