// HTML text: the library's one way to put a text into an HTML page, so that
// nothing in it can open a tag, an attribute or an entity. mensajes uses it
// in the CGI form; a CGI program uses it for every value it puts into the
// page it writes.
//
//   html_texto("<b>O'Brien & \"hijos\"</b>")
//       == "&lt;b&gt;O&#39;Brien &amp; &quot;hijos&quot;&lt;/b&gt;"
#ifndef NOMINA_CONTEXT_HTML_H
#define NOMINA_CONTEXT_HTML_H

#include <string>

// The text with & < > " ' written as &amp; &lt; &gt; &quot; &#39;, safe
// between tags and inside an attribute value in either kind of quotes.
// Every other byte (NUL, control bytes, bytes 0x80-0xFF) is copied as it is.
std::string html_texto(const std::string& texto);

#endif  // NOMINA_CONTEXT_HTML_H
