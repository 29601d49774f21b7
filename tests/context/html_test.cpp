/*
 * Runs html_texto over a table of texts and compares each result byte for byte with the expected
 * HTML.
 */
#include "nomina/context/html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlTexto, Cases) {
  struct Caso {
    // std::string keeps the zero byte of the last case, whose 4 bytes become 7 as < grows to &lt;.
    std::string texto;
    std::string html;
  } casos[] = {
      {"", ""},
      {"Empleados: 4", "Empleados: 4"},
      {"&", "&amp;"},
      {"&amp;", "&amp;amp;"},  // an entity in the text is text
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a=\"b\" c='d'", "a=&quot;b&quot; c=&#39;d&#39;"},
      {"PE\xC3\x91"
       "A",
       "PE\xC3\x91"
       "A"},
      {std::string("a\0<\xff", 4), std::string("a\0&lt;\xff", 7)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(html_texto(c.texto), c.html);
  }
}

}  // namespace
