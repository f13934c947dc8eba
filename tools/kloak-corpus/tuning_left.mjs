// Tuning templates of the shapes that made a false name repeat through a long text, or left a
// person whose given name is also a word, in the languages beside the Nordic ones: a singer heard
// with the verb's subject between, a noun before a comma and "and" that opens a new clause, a
// menu's word heading a list, a given name that is also a word thanked first in a list or alone
// under a sign-off, and a surname found after a title that also opens a line as a noun. Tuning
// only; drawn from streams of their own, also as one long text per language.
export const TUNING_LEFT = {
  ordinaryWords: {
    en: [
      'Garden diary: the ⟦Roses⟧ need feeding, and {NAME} will prune the hedge.',
      '⟦Menu⟧:\n- ⟦Shepherd’s Pie⟧\n- ⟦Treacle Tart⟧\n\nCooked by {NAME}',
    ],
    de: [
      'Der Rasen braucht ⟦Kalk⟧, und {NAME} mäht am Samstag.',
      'Die Tomaten brauchen ⟦Wasser⟧, und {NAME} gießt sie morgens.',
      '⟦Menü⟧:\n- ⟦Linsensuppe⟧\n- ⟦Rote Grütze⟧\n\nEs kocht {NAME}.',
    ],
    nl: [
      'Het gras heeft ⟦Kalk⟧ nodig, en {NAME} maait zaterdag.',
      '⟦Menu⟧:\n- ⟦Erwtensoep⟧\n- ⟦Appeltaart⟧\n\nKok: {NAME}',
    ],
    fr: ['⟦Menu⟧ samedi :\n- ⟦Blanquette de veau⟧\n- ⟦Tarte aux pommes⟧\n\nEn cuisine : {NAME}'],
    it: ['⟦Menu⟧ sabato:\n- ⟦Minestrone⟧\n- ⟦Tiramisù⟧\n\nIn cucina {NAME}'],
    es: ['⟦Menú⟧ del sábado:\n- ⟦Gazpacho⟧\n- ⟦Flan⟧\n\nCocina {NAME}'],
    pt: ['⟦Menu⟧ de sábado:\n- ⟦Caldo Verde⟧\n- ⟦Arroz Doce⟧\n\nNa cozinha: {NAME}'],
    pl: ['⟦Menu⟧ na sobotę:\n- ⟦Żurek⟧\n- ⟦Sernik⟧\n\nGotuje {NAME}'],
  },
  publicWorks: {
    de: ['Morgens höre ich ⟦Nena⟧ und lese ⟦Thomas Mann⟧, schreibt {NAME}.'],
    en: ['Tonight we listen to ⟦Adele⟧ and read ⟦Zadie Smith⟧, says {NAME}.'],
    it: ['Stasera ascoltiamo ⟦Mina⟧ e leggiamo ⟦Italo Calvino⟧, scrive {NAME}.'],
    pt: ['Hoje ouvimos ⟦Mariza⟧ e lemos ⟦José Saramago⟧, escreve {NAME}.'],
    nl: ['Vanavond luisteren we naar ⟦Ramses Shaffy⟧ en lezen we ⟦Multatuli⟧, schrijft {NAME}.'],
  },
  signature: {
    en: [
      'Thanks {WHO=Hope}, {NAME2} and {GIVEN3} for the help with the move!',
      'The garden has never looked better.\n\nLove,\n{WHO=Hope}',
    ],
    es: [
      'Gracias {WHO=Luz}, {NAME2} y {GIVEN3} por la ayuda con la mudanza.',
      'El jardín nunca ha estado tan bonito.\n\nBesos,\n{WHO=Luz}',
    ],
    it: ['Il giardino non è mai stato così bello.\n\nBaci,\n{WHO=Speranza}'],
    pt: ['O jardim nunca esteve tão bonito.\n\nBeijos,\n{WHO=Luz}'],
    fr: ['Le jardin n’a jamais été aussi beau.\n\nBises,\n{WHO=Clémence}'],
  },
};
