// Works and figures of each language's canon (writers, painters, composers and their best-known
// works), kept as written where a name pass or the model takes them for people. Polish ones
// stand also in the cases a sentence puts them in (czytamy Pana Tadeusza Adama Mickiewicza).
const canon = `
emily brontë;charlotte brontë;jane austen;charles dickens;george orwell;virginia woolf;john constable;j. m. w. turner;william turner;thomas gainsborough;edward elgar;wuthering heights;jane eyre;great expectations;oliver twist;pride and prejudice;the hay wain;james joyce;oscar wilde;agatha christie;mark twain;ernest hemingway
thomas mann;günter grass;hermann hesse;franz kafka;heinrich heine;friedrich schiller;johann wolfgang von goethe;caspar david friedrich;albrecht dürer;richard wagner;bertolt brecht;der zauberberg;die blechtrommel;der steppenwolf;die verwandlung;buddenbrooks;der prozess;die räuber
victor hugo;gustave flaubert;marcel proust;albert camus;émile zola;molière;claude monet;auguste renoir;paul cézanne;edgar degas;claude debussy;les misérables;madame bovary;l'étranger;le petit prince;antoine de saint-exupéry;germinal;notre-dame de paris
italo calvino;alessandro manzoni;dante alighieri;umberto eco;giovanni boccaccio;caravaggio;sandro botticelli;michelangelo;raffaello;giuseppe verdi;giacomo puccini;il barone rampante;i promessi sposi;la divina commedia;il nome della rosa;il decameron;la traviata
miguel de cervantes;gabriel garcía márquez;federico garcía lorca;diego velázquez;francisco de goya;joan miró;salvador dalí;don quijote;cien años de soledad;las meninas;el guernica;bodas de sangre
luís de camões;fernando pessoa;josé saramago;eça de queirós;amália rodrigues;os lusíadas;memorial do convento;ensaio sobre a cegueira;livro do desassossego;os maias
multatuli;max havelaar;rembrandt van rijn;rembrandt;johannes vermeer;vincent van gogh;piet mondriaan;anne frank;het achterhuis;de nachtwacht;het meisje met de parel;harry mulisch;de aanslag;joost van den vondel;gijsbrecht van aemstel;hieronymus bosch
astrid lindgren;august strindberg;selma lagerlöf;carl larsson;anders zorn;ingmar bergman;pippi långstrump;röda rummet;nils holgersson;bröderna lejonhjärta;emil i lönneberga;gösta berlings saga
h.c. andersen;h. c. andersen;hans christian andersen;karen blixen;søren kierkegaard;vilhelm hammershøi;p.s. krøyer;p. s. krøyer;carl nielsen;den grimme ælling;den lille havfrue;kejserens nye klæder;den afrikanske farm
henrik ibsen;edvard munch;edvard grieg;knut hamsun;sigrid undset;et dukkehjem;peer gynt;vildanden;sult;skrik;skrik
adam mickiewicz;adama mickiewicza;pan tadeusz;pana tadeusza;wisława szymborska;wisławy szymborskiej;bolesław prus;bolesława prusa;lalka;lalkę;henryk sienkiewicz;henryka sienkiewicza;quo vadis;fryderyk chopin;fryderyka chopina;jan matejko;jana matejki;czesław miłosz;czesława miłosza;stanisław lem;stanisława lema;olga tokarczuk;olgi tokarczuk;maria skłodowska-curie;marii skłodowskiej-curie
`;

const key = (text: string) => text.normalize('NFC').toLowerCase().replace(/\s+/g, ' ').trim();

const canonEntries: ReadonlySet<string> = new Set(canon.split(/[;\n]/).map(key).filter(Boolean));

const canonBeginnings: ReadonlySet<string> = new Set([...canonEntries].map((e) => e.split(' ')[0]));

export function isCanonWork(text: string): boolean {
  return canonEntries.has(key(text));
}

/** Whether an entry of several words begins with the word. */
export function beginsCanonWork(word: string): boolean {
  return canonBeginnings.has(key(word));
}
