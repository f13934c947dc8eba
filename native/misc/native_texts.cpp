/*
 * Supplies the title of the sign-in window and the words of two notices about a stopped page, from
 * constant tables keyed by language code. The desktop variants reduce the environment's language
 * list to one code and hand it to the lookups, which compare it exactly. That code is chosen from
 * the title table alone, so the three tables must hold the same codes. A lookup that finds no
 * match answers with its table's first row, English. Results are views of string literals, so they
 * stay valid for the whole run.
 */
#include "native/misc/native_texts.h"

#include <array>
#include <cctype>
#include <utility>

#include "native/misc/preferred_languages.h"

namespace orvane {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The codes here also decide which languages native_text_language can return: a language added
// only to the notice tables would never be chosen for the desktop. English must stay first, since
// the fallback takes the front row; the order of the others has no effect. The size is fixed at
// 11, so a row removed without lowering it leaves an empty pair at the end.
constexpr std::array<Entry, 11> kSignInTitles = {{
    {"en", "Sign in to Orvane"},
    {"nl", "Inloggen bij Orvane"},
    {"fr", "Se connecter à Orvane"},
    {"de", "Bei Orvane anmelden"},
    {"it", "Accedi a Orvane"},
    {"es", "Inicia sesión en Orvane"},
    {"pt", "Iniciar sessão no Orvane"},
    {"sv", "Logga in på Orvane"},
    {"da", "Log ind på Orvane"},
    {"nb", "Logg inn på Orvane"},
    {"pl", "Zaloguj się do Orvane"},
}};

using StoppedEntry = std::pair<std::string_view, StoppedPageTexts>;

// Each row holds title, body and button in the field order of StoppedPageTexts; all three are
// string_views, so swapped texts would still compile.
constexpr std::array<StoppedEntry, 11> kPageStopped = {{
    {"en",
     {"Orvane’s window stopped working",
      "Its page closed several times in a row. Your chats are safe. Reload to try again.",
      "Reload"}},
    {"nl",
     {"Het venster van Orvane werkt niet meer",
      "De pagina sloot een paar keer achter elkaar. Je chats zijn veilig. Laad opnieuw om het "
      "nog eens te proberen.",
      "Opnieuw laden"}},
    {"fr",
     {"La fenêtre d’Orvane ne répond plus",
      "Sa page s’est fermée plusieurs fois de suite. Vos chats sont en sécurité. Rechargez pour "
      "réessayer.",
      "Recharger"}},
    {"de",
     {"Das Fenster von Orvane funktioniert nicht mehr",
      "Die Seite wurde mehrmals hintereinander beendet. Deine Chats sind sicher. Lade neu, um es "
      "noch einmal zu versuchen.",
      "Neu laden"}},
    {"it",
     {"La finestra di Orvane ha smesso di funzionare",
      "La pagina si è chiusa più volte di seguito. Le tue chat sono al sicuro. Ricarica per "
      "riprovare.",
      "Ricarica"}},
    {"es",
     {"La ventana de Orvane ha dejado de funcionar",
      "Su página se cerró varias veces seguidas. Tus chats están a salvo. Recarga para volver a "
      "intentarlo.",
      "Recargar"}},
    {"pt",
     {"A janela do Orvane deixou de funcionar",
      "A página fechou-se várias vezes seguidas. Os seus chats estão seguros. Recarregue para "
      "tentar novamente.",
      "Recarregar"}},
    {"sv",
     {"Orvanes fönster slutade fungera",
      "Sidan stängdes flera gånger i rad. Dina chattar är i säkerhet. Ladda om för att försöka "
      "igen.",
      "Ladda om"}},
    {"da",
     {"Orvanes vindue holdt op med at virke",
      "Siden lukkede flere gange i træk. Dine chats er i sikkerhed. Genindlæs for at prøve igen.",
      "Genindlæs"}},
    {"nb",
     {"Orvane-vinduet sluttet å virke",
      "Siden lukket seg flere ganger på rad. Chattene dine er trygge. Last inn på nytt for å "
      "prøve igjen.",
      "Last inn på nytt"}},
    {"pl",
     {"Okno Orvane przestało działać",
      "Strona zamknęła się kilka razy z rzędu. Twoje czaty są bezpieczne. Załaduj ponownie, aby "
      "spróbować jeszcze raz.",
      "Załaduj ponownie"}},
}};

// Needs the same codes as the title table: one missing here would give an English notice beside a
// translated title.
constexpr std::array<StoppedEntry, 11> kSignInStopped = {{
    {"en",
     {"The sign-in window stopped working",
      "Its page closed before you finished. Close it and sign in again.", "Close and try again"}},
    {"nl",
     {"Het inlogvenster werkt niet meer",
      "De pagina sloot voordat je klaar was. Sluit het venster en log opnieuw in.",
      "Sluiten en opnieuw proberen"}},
    {"fr",
     {"La fenêtre de connexion ne répond plus",
      "Sa page s’est fermée avant la fin. Fermez-la et connectez-vous à nouveau.",
      "Fermer et réessayer"}},
    {"de",
     {"Das Anmeldefenster funktioniert nicht mehr",
      "Die Seite wurde beendet, bevor du fertig warst. Schließe das Fenster und melde dich noch "
      "einmal an.",
      "Schließen und erneut versuchen"}},
    {"it",
     {"La finestra di accesso ha smesso di funzionare",
      "La pagina si è chiusa prima che finissi. Chiudila e accedi di nuovo.", "Chiudi e riprova"}},
    {"es",
     {"La ventana de inicio de sesión ha dejado de funcionar",
      "Su página se cerró antes de que terminaras. Ciérrala e inicia sesión de nuevo.",
      "Cerrar y volver a intentarlo"}},
    {"pt",
     {"A janela de início de sessão deixou de funcionar",
      "A página fechou-se antes de terminar. Feche-a e inicie sessão novamente.",
      "Fechar e tentar novamente"}},
    {"sv",
     {"Inloggningsfönstret slutade fungera",
      "Sidan stängdes innan du var klar. Stäng det och logga in igen.", "Stäng och försök igen"}},
    {"da",
     {"Log ind-vinduet holdt op med at virke",
      "Siden lukkede, før du var færdig. Luk det, og log ind igen.", "Luk og prøv igen"}},
    {"nb",
     {"Innloggingsvinduet sluttet å virke",
      "Siden lukket seg før du var ferdig. Lukk det og logg inn på nytt.", "Lukk og prøv igjen"}},
    {"pl",
     {"Okno logowania przestało działać",
      "Strona zamknęła się przed zakończeniem logowania. Zamknij okno i zaloguj się ponownie.",
      "Zamknij i spróbuj ponownie"}},
}};

// Serves both notice tables, which differ only in their words. Copying the result out is cheap, as
// it holds three views and no text of its own.
StoppedPageTexts stopped_texts(const std::array<StoppedEntry, 11>& table,
                               std::string_view language) {
  for (const auto& [code, texts] : table) {
    if (code == language) return texts;
  }
  // Reached for an unknown or empty code, and for a full tag such as "de-DE", because the
  // comparison is exact.
  return table.front().second;
}

// Reduces a tag to the lower-case code the tables use: "pt-BR" and "PT_br" both become "pt". A tag
// without a separator is kept whole, because find_first_of then gives npos and substr takes
// everything.
std::string base_language(std::string_view tag) {
  std::string base;
  for (char c : tag.substr(0, tag.find_first_of("-_"))) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold for non-ASCII bytes.
    base.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // The tables have one Norwegian row, "nb", so "nn-NO" finds it instead of falling through to the
  // next preferred language.
  if (base == "no" || base == "nn") return "nb";
  return base;
}

}  // namespace

// The user's order wins over the table's: with "fi", "pt-BR", "de" the first has no row and the
// second gives "pt", so "de" is not looked at.
std::string_view native_text_language(const std::vector<std::string>& preferred) {
  for (const auto& tag : preferred) {
    const std::string base = base_language(tag);
    for (const auto& [language, text] : kSignInTitles) {
      // Returns the table's own code, not the equal `base`: a view of that local string would
      // dangle after the return.
      if (language == base) return language;
    }
  }
  // Covers an empty list as well as one in which no language has a row.
  return "en";
}

// Expects a code as native_text_language returns it; "nl" finds the Dutch title, while "nl-NL"
// gets the English one.
std::string_view sign_in_window_title(std::string_view language) {
  for (const auto& [code, text] : kSignInTitles) {
    if (code == language) return text;
  }
  return kSignInTitles.front().second;
}

// Reads the environment on each call and caches nothing, so a later call follows a changed
// variable.
std::string_view sign_in_window_title_for_desktop() {
  return sign_in_window_title(native_text_language(preferred_languages_from_environment()));
}

StoppedPageTexts page_stopped_texts(std::string_view language) {
  return stopped_texts(kPageStopped, language);
}

StoppedPageTexts sign_in_stopped_texts(std::string_view language) {
  return stopped_texts(kSignInStopped, language);
}

// Goes through the same language choice as the window title, so both speak one language while the
// environment stays the same.
StoppedPageTexts page_stopped_texts_for_desktop() {
  return page_stopped_texts(native_text_language(preferred_languages_from_environment()));
}

StoppedPageTexts sign_in_stopped_texts_for_desktop() {
  return sign_in_stopped_texts(native_text_language(preferred_languages_from_environment()));
}

}  // namespace orvane
