// A wish, a greeting, a fair or a heading glued to a person's full name is kept as written and the
// person is masked, whatever stretch the name model's stand-in marks across the two.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { modelSpansOf } from './testing/model_spans';

// [language, text, the stretch the model's stand-in marks, the outgoing text]
const cases: Array<[string, string, string, string]> = [
  [
    'fr',
    'Meilleurs Vœux de Jade Petit pour 2025 !',
    'Meilleurs Vœux de Jade',
    'Meilleurs Vœux de [TOKEN_1] pour 2025 !',
  ],
  ['fr', 'Meilleurs Vœux de Jade Petit pour 2025 !', 'Vœux de Jade Petit', 'Meilleurs Vœux de [TOKEN_1] pour 2025 !'],
  ['fr', 'Gros Bisous Jade Petit, à demain.', 'Gros Bisous Jade', 'Gros Bisous [TOKEN_1], à demain.'],
  ['fr', 'Gros Bisous Jade Petit, à demain.', 'Bisous Jade Petit', 'Gros Bisous [TOKEN_1], à demain.'],
  [
    'fr',
    "Au Salon de l'Agriculture, Jade Petit a goûté des fromages.",
    "Salon de l'Agriculture, Jade",
    "Au Salon de l'Agriculture, [TOKEN_1] a goûté des fromages.",
  ],
  [
    'fr',
    "Au Salon de l'Agriculture, Jade Petit a goûté des fromages.",
    "l'Agriculture, Jade Petit",
    "Au Salon de l'Agriculture, [TOKEN_1] a goûté des fromages.",
  ],
  ['fr', 'Jade Petit, Meilleurs Vœux pour 2025 !', 'Petit, Meilleurs Vœux', '[TOKEN_1], Meilleurs Vœux pour 2025 !'],
  [
    'de',
    'Frohe Weihnachten Jonas Weber und bis bald.',
    'Frohe Weihnachten Jonas',
    'Frohe Weihnachten [TOKEN_1] und bis bald.',
  ],
  [
    'de',
    'Frohe Weihnachten, Jonas Weber! Bis bald.',
    'Weihnachten, Jonas Weber',
    'Frohe Weihnachten, [TOKEN_1]! Bis bald.',
  ],
  ['de', 'Liebe Grüße Jonas Weber', 'Liebe Grüße Jonas', 'Liebe Grüße [TOKEN_1]'],
  [
    'de',
    'Auf dem Weihnachtsmarkt Jonas Weber getroffen.',
    'Weihnachtsmarkt Jonas',
    'Auf dem Weihnachtsmarkt [TOKEN_1] getroffen.',
  ],
  ['en', 'Merry Christmas, Tamsin Quellby!', 'Christmas, Tamsin', 'Merry Christmas, [TOKEN_1]!'],
  [
    'en',
    'At the County Fair Tamsin Quellby won a ribbon.',
    'County Fair Tamsin',
    'At the County Fair [TOKEN_1] won a ribbon.',
  ],
  [
    'en',
    'Tamsin Quellby, Happy New Year to you all.',
    'Quellby, Happy New Year',
    '[TOKEN_1], Happy New Year to you all.',
  ],
  ['sv', 'God Jul Elin Brandqvist och gott nytt år!', 'God Jul Elin', 'God Jul [TOKEN_1] och gott nytt år!'],
  ['sv', 'Grattis på födelsedagen Elin Brandqvist!', 'födelsedagen Elin', 'Grattis på födelsedagen [TOKEN_1]!'],
  ['it', 'Buon Natale Giulia Bertoni e a presto.', 'Buon Natale Giulia', 'Buon Natale [TOKEN_1] e a presto.'],
  ['it', 'Tanti Auguri, Giulia Bertoni!', 'Auguri, Giulia Bertoni', 'Tanti Auguri, [TOKEN_1]!'],
  [
    'es',
    'Feliz Navidad Lucía Ortega y hasta pronto.',
    'Feliz Navidad Lucía',
    'Feliz Navidad [TOKEN_1] y hasta pronto.',
  ],
  [
    'en',
    'Annual General Meeting Tamsin Quellby chairs.',
    'General Meeting Tamsin',
    'Annual General Meeting [TOKEN_1] chairs.',
  ],
  ['nl', 'Fijne Feestdagen Sanne de Vries!', 'Fijne Feestdagen Sanne', 'Fijne Feestdagen [TOKEN_1]!'],
  // The run the name lists read holds the event and the person: the person's stretch stays.
  ['fr', 'Jade Petit Meilleurs Vœux pour 2025', 'Jade Petit Meilleurs Vœux', '[TOKEN_1] Meilleurs Vœux pour 2025'],
  ['fr', 'Joyeux Noël Jade Petit', 'Joyeux Noël Jade Petit', 'Joyeux Noël [TOKEN_1]'],
  ['fr', 'Jade Petit\nBonne Année à tous', 'Jade Petit', '[TOKEN_1]\nBonne Année à tous'],
  [
    'it',
    'Alla Sagra del Tartufo Giulia Bertoni',
    'Sagra del Tartufo Giulia Bertoni',
    'Alla Sagra del Tartufo [TOKEN_1]',
  ],
  ['it', 'Giulia Bertoni Buona Pasqua a tutti!', 'Giulia Bertoni Buona Pasqua', '[TOKEN_1] Buona Pasqua a tutti!'],
  ['sv', 'Glad Midsommar, Elin Brandqvist', 'Midsommar, Elin Brandqvist', 'Glad Midsommar, [TOKEN_1]'],
  ['sv', 'Elin Brandqvist God Jul', 'Elin Brandqvist God Jul', '[TOKEN_1] God Jul'],
  ['da', 'Glædelig Jul Mette Kjærgaard', 'Glædelig Jul Mette', 'Glædelig Jul [TOKEN_1]'],
  ['nb', 'God Jul, Ingrid Solbakken', 'Jul, Ingrid Solbakken', 'God Jul, [TOKEN_1]'],
  ['de', 'Auf dem Oktoberfest Jonas Weber', 'Oktoberfest Jonas Weber', 'Auf dem Oktoberfest [TOKEN_1]'],
  ['de', 'Jonas Weber Frohe Ostern', 'Jonas Weber Frohe Ostern', '[TOKEN_1] Frohe Ostern'],
  ['en', 'Happy Thanksgiving Tamsin Quellby', 'Happy Thanksgiving Tamsin Quellby', 'Happy Thanksgiving [TOKEN_1]'],
  ['es', 'Lucía Ortega, Feliz Año Nuevo', 'Lucía Ortega, Feliz Año Nuevo', '[TOKEN_1], Feliz Año Nuevo'],
  ['da', 'Mette Kjærgaard\nGlædelig Jul', 'Mette Kjærgaard\nGlædelig Jul', '[TOKEN_1]\nGlædelig Jul'],
  ['nb', 'Ingrid Solbakken Gledelig Jul', 'Ingrid Solbakken Gledelig Jul', '[TOKEN_1] Gledelig Jul'],
  ['sv', 'Elin Brandqvist Glad Påsk', 'Elin Brandqvist Glad Påsk', '[TOKEN_1] Glad Påsk'],
  ['nl', 'Sanne Bakker Fijne Kerstdagen', 'Sanne Bakker Fijne', '[TOKEN_1] Fijne Kerstdagen'],
  ['es', 'Feria de Abril Lucía Ortega', 'Feria de Abril Lucía Ortega', 'Feria de Abril [TOKEN_1]'],
  ['pt', 'Feliz Natal, Beatriz Carvalho', 'Natal, Beatriz Carvalho', 'Feliz Natal, [TOKEN_1]'],
  ['pt', 'Beatriz Carvalho Boas Festas', 'Beatriz Carvalho Boas Festas', '[TOKEN_1] Boas Festas'],
  ['nl', 'Prettige Kerstdagen Sanne Bakker', 'Prettige Kerstdagen Sanne Bakker', 'Prettige Kerstdagen [TOKEN_1]'],
  ['nl', 'Sanne Bakker\nDagmenu', 'Sanne Bakker\nDagmenu', '[TOKEN_1]\nDagmenu'],
  ['pt', 'Beatriz Carvalho\nPrato do Dia', 'Beatriz Carvalho\nPrato', '[TOKEN_1]\nPrato do Dia'],
  ['sv', 'Dagens Rätt Elin Brandqvist', 'Dagens Rätt Elin Brandqvist', 'Dagens Rätt [TOKEN_1]'],
  ['fr', 'Plat du Jour Jade Petit', 'Plat du Jour Jade Petit', 'Plat du Jour [TOKEN_1]'],
  ['nb', 'Ingrid Solbakken\nDagens meny', 'Ingrid Solbakken\nDagens', '[TOKEN_1]\nDagens meny'],
  ['pl', 'Wesołych Świąt Zofia Kowalska', 'Wesołych Świąt Zofia Kowalska', 'Wesołych Świąt [TOKEN_1]'],
  [
    'pl',
    'Zofia Kowalska Szczęśliwego Nowego Roku',
    'Zofia Kowalska Szczęśliwego',
    '[TOKEN_1] Szczęśliwego Nowego Roku',
  ],
];

const rulesOnly = (text: string) => new Scrubber().scrub(text, new PlaceholderVault('c'), defaultViewSettings).scrubbed;

// The detector's path, the stand-in answering for the stretch wherever it stands in the text read.
const withModel = async (text: string, stretch: string) =>
  (
    await new Scrubber().scrubWithDetector(text, new PlaceholderVault('c'), defaultViewSettings, {
      detect: async (read) => modelSpansOf(read, stretch),
    })
  ).scrubbed;

describe('a wish or a fair beside a person', () => {
  it.each(cases)('%s: %s (model: %s)', async (_lang, text, stretch, expected) => {
    expect(rulesOnly(text)).toBe(expected);
    expect(await withModel(text, stretch)).toBe(expected);
  });

  // The model's own reading of a full name the rules found only in part still masks it whole.
  it('keeps the name the model reads on past a given name', async () => {
    const text = 'Demain, Jade Petitjean passe au bureau.';
    expect(await withModel(text, 'Jade Petitjean')).toBe('Demain, [TOKEN_1] passe au bureau.');
  });
});
