/*
 * Maps ID3v1 genre numbers to names and resolves "(n)" references in genre text. All names sit in
 * one '#'-separated literal, which genreTable splits into a vector on its first call. genreName
 * looks a number up in that vector with a bounds check. parseGenre takes the text between the
 * parentheses, maps "RX" and "CR" to fixed words and sends digit strings through genreName.
 */
#include "genres.h"

#include <string_view>
#include <vector>

namespace corvina::music {
namespace {

// All names in one text, split on first use.
constexpr std::string_view kGenres =
    "Blues#Classic Rock#Country#Dance#Disco#Funk#Grunge#Hip-Hop#Jazz#Metal#New Age#Oldies#Other#Pop#R&B#Rap#"
    "Reggae#Rock#Techno#Industrial#Alternative#Ska#Death Metal#Pranks#Soundtrack#Euro-Techno#Ambient#Trip-Hop#"
    "Vocal#Jazz+Funk#Fusion#Trance#Classical#Instrumental#Acid#House#Game#Sound Clip#Gospel#Noise#Alt. Rock#"
    "Bass#Soul#Punk#Space#Meditative#Instrumental Pop#Instrumental Rock#Ethnic#Gothic#Darkwave#"
    "Techno-Industrial#Electronic#Pop-Folk#Eurodance#Dream#Southern Rock#Comedy#Cult#Gangsta#Top 40#"
    "Christian Rap#Pop/Funk#Jungle#Native American#Cabaret#New Wave#Psychadelic#Rave#Showtunes#Trailer#Lo-Fi#"
    "Tribal#Acid Punk#Acid Jazz#Polka#Retro#Musical#Rock & Roll#Hard Rock#Folk#Folk-Rock#National Folk#Swing#"
    "Fast Fusion#Bebob#Latin#Revival#Celtic#Bluegrass#Avantgarde#Gothic Rock#Progressive Rock#"
    "Psychedelic Rock#Symphonic Rock#Slow Rock#Big Band#Chorus#Easy Listening#Acoustic#Humour#Speech#Chanson#"
    "Opera#Chamber Music#Sonata#Symphony#Booty Bass#Primus#Porn Groove#Satire#Slow Jam#Club#Tango#Samba#"
    "Folklore#Ballad#Power Ballad#Rhythmic Soul#Freestyle#Duet#Punk Rock#Drum Solo#A capella#Euro-House#"
    "Dance Hall#Goa#Drum & Bass#Club-House#Hardcore#Terror#Indie#BritPop#Negerpunk#Polsk Punk#Beat#"
    "Christian Gangsta#Heavy Metal#Black Metal#Crossover#Contemporary C#Christian Rock#Merengue#Salsa#"
    "Thrash Metal#Anime#JPop#SynthPop";

const std::vector<std::string>& genreTable() {
  // The lambda runs once, on the first call, and the language makes that initialisation happen
  // only once even with concurrent callers.
  static const std::vector<std::string> table = [] {
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
      // The last name has no '#' after it, so find returns npos and substr with a count of npos -
      // start takes the rest. The loop breaks only after that piece is pushed, so "Blues#Rock"
      // gives two names.
      size_t hash = kGenres.find('#', start);
      names.emplace_back(kGenres.substr(start, hash - start));
      if (hash == std::string_view::npos) break;
      start = hash + 1;
    }
    return names;
  }();
  return table;
}

}  // namespace

std::string genreName(int64_t number) {
  const auto& table = genreTable();
  // Out-of-range numbers give empty text rather than an exception. With N names, the number N is
  // the first one rejected.
  if (number < 0 || number >= static_cast<int64_t>(table.size())) return {};
  return table[static_cast<size_t>(number)];
}

std::string parseGenre(const std::string& text) {
  size_t open = text.find('(');
  // This is the first ')' anywhere in the text, not the first one after the '('. In "a)(3)" it
  // comes before the '(', so the text is returned unchanged.
  size_t close = text.find(')');
  // A ")" before the first "(" is no reference.
  if (open == std::string::npos || close == std::string::npos || close < open) return text;
  std::string inner = text.substr(open + 1, close - open - 1);
  if (inner == "RX") return "Remix";
  if (inner == "CR") return "Cover";
  // Only plain digits count. "()" and "(3a)" return the whole text, while "Rock (17)" yields
  // genreName(17) alone, and the words around it are dropped.
  if (inner.empty() || inner.find_first_not_of("0123456789") != std::string::npos) return text;
  // Numbers too large for the table (however many digits) have no name.
  if (inner.size() > 6) return {};
  return genreName(std::stoll(inner));
}

}  // namespace corvina::music
