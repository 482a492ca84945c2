// Reading tints from scenes.
#include "platform/Color32.h"

#include <cstdio>

#include "platform/Types.h"

namespace orbit {

// Converts tints between JSON and four 8-bit channels: Load takes a hex string or an array of four
// integers and sets the target after its checks, and Dump writes the array form, which Load reads
// back.
Json FieldTraits<Color32>::Dump(const Color32& v) { return Json::array({v.r, v.g, v.b, v.a}); }

void FieldTraits<Color32>::Load(const Json& j, Color32& v, LoadContext& c) {
  if (j.is_string()) {
    const std::string h = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    // The count in n catches a short last channel: "#ff880g" yields three values but stops at n =
    // 6, so it is refused.
    bool ok = (h.size() == 7 && std::sscanf(h.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &n) == 3 && n == 7) ||
              (h.size() == 9 && std::sscanf(h.c_str(), "#%2x%2x%2x%2x%n", &r, &g, &b, &a, &n) == 4 && n == 9);
    if (!ok) c.Fail("expected a colour like \"#ff8800\" or \"#ff880080\"");
    v = Color32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
    return;
  }
  if (!j.is_array() || j.size() != 4) c.Fail("expected a colour \"#rrggbb\" or [r, g, b, a] with 0..255");
  uint8_t ch[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number_integer() || j[i].get<long long>() < 0 || j[i].get<long long>() > 255)
      c.Fail("colour channels are integers 0..255");
    ch[i] = uint8_t(j[i].get<int>());
  }
  v = Color32(ch[0], ch[1], ch[2], ch[3]);
}

}  // namespace orbit
