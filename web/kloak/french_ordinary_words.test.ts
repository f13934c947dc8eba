// French menus, feasts, places and canon works are kept as written, by the rules and with the
// name model alike; the people beside them are still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { foundOriginals, modelSpansOf } from './testing/model_spans';

// [what the case shows, text, the stretch the model's stand-in also marks as a name, what is found]
const cases: Array<[string, string, string, string[]]> = [
  ['a possessive opening a sentence', 'Mon Ouigo a deux heures de retard, écrit Jade Petit.', 'Ouigo', ['Jade Petit']],
  ['a preposition opening a sentence', 'Pour le Réveillon : foie gras et huîtres.', 'Réveillon', []],
  ['a preposition before a person', 'Avec Marie Dubois on part à huit heures.', 'Marie Dubois', ['Marie Dubois']],
  [
    'dishes of a menu',
    'Au menu : Galette des Rois et Bûche de Noël, écrit Jade Petit.',
    'Galette des Rois',
    ['Jade Petit'],
  ],
  ['a title-case menu line', 'Entrée – Velouté De Potiron\nPlat – Gratin Dauphinois', 'Velouté De Potiron', []],
  [
    'cheeses listed after a colon',
    'Sur la table : Camembert, Brie de Meaux et Reblochon. Marie Dubois apporte le pain.',
    'Brie de Meaux',
    ['Marie Dubois'],
  ],
  [
    'a person after a feast and a comma',
    'Pour la Fête de la Musique, Jade Petit joue de la guitare.',
    'Fête de la Musique, Jade Petit',
    ['Jade Petit'],
  ],
  ['a possessive before a train', 'Notre Ouigo part de Lyon à midi.', 'Ouigo', []],
  [
    'thanks below a menu',
    'Entrée – Velouté De Potiron\nDessert – Tarte Tatin\nMerci à Kanan Vasconcelos pour la recette.',
    'Tarte Tatin',
    ['Kanan Vasconcelos'],
  ],
  [
    'a menu in another paragraph of a letter',
    'Au menu : entrées et desserts maison.\n\nNotes du jardin :\n• Muguet\nHervelyne Hepperle passe jeudi.',
    'Muguet',
    ['Hervelyne Hepperle'],
  ],
  [
    'a title opening a list of works',
    'Les Misérables, Notre-Dame de Paris, Quatrevingt-treize : Louis Petit lit tout Victor Hugo.',
    'Les Misérables',
    ['Louis Petit'],
  ],
  [
    'a fair and a comma before a person',
    'Au Salon de l’Agriculture, Jade Petit a goûté un Comté de 24 mois.',
    'Jade Petit',
    ['Jade Petit'],
  ],
  ['a good wish before its sender', 'Bonne Fête des Mères ! Gros Bisous de Jade Petit.', 'Jade Petit', ['Jade Petit']],
  [
    'regions of several words',
    'Vacances : Côte d’Azur en juillet, Pays Basque en août. Jade Petit réserve les billets.',
    'Pays Basque',
    ['Jade Petit'],
  ],
  [
    'colours offered as a choice',
    '– Rose, Olive ou Blanche ? demande la vendeuse. Jade Petit choisit le Rose.',
    'Olive',
    ['Jade Petit'],
  ],
  ['people who are colours too', 'Tu invites Rose ou Blanche demain ?', 'Rose', ['Blanche', 'Rose']],
  [
    'a town a train goes to',
    'Je prends le TGV Inouï de 7 h 12 pour Lyon, puis un TER ; Jade Petit m’attend à la gare.',
    'Lyon',
    ['Jade Petit'],
  ],
  ['a car at the garage', 'Ma Clio est chez Norauto jusqu’à la Saint-Jean, écrit Jade Petit.', 'Clio', ['Jade Petit']],
  ['a daughter named like a car', 'Ma Clio a eu sept ans hier.', 'Clio', ['Clio']],
  ['a channel', 'Sur France 2 ce soir : un film, écrit Jade Petit.', 'France', ['Jade Petit']],
  ['a market of a feast', 'Samedi, Marché de Noël à Strasbourg avec Jade Petit.', 'Marché de Noël', ['Jade Petit']],
  ['a square of a town', 'Départ de la Place de la Mairie à neuf heures.', 'Place de la Mairie', []],
  [
    'a name with a particle',
    'Nous avons dîné avec Louise de Brissac hier.',
    'Louise de Brissac',
    ['Louise de Brissac'],
  ],
  [
    'painters named by their surnames',
    'Exposition Monet et Cézanne au musée d’Orsay ; Jade Petit a pris les billets.',
    'Monet',
    ['Jade Petit'],
  ],
  ['a singer beside another one', 'Ma fille écoute Angèle et Stromae, écrit Jade Petit.', 'Angèle', ['Jade Petit']],
  [
    'the last of a list of singers',
    'Dans la voiture, Jade Petit met Johnny Hallyday, Francis Cabrel et Renaud.',
    'Renaud',
    ['Jade Petit'],
  ],
  [
    'a work and its maker after a reader',
    'Nous relisons Madame Bovary de Gustave Flaubert ; Jade Petit préfère Germinal de Zola.',
    'Germinal de Zola',
    ['Jade Petit'],
  ],
  [
    'a series opened by a preposition',
    'Dans Capitaine Marleau, Corinne Masiero est formidable, dit Jade Petit.',
    'Capitaine Marleau',
    ['Jade Petit'],
  ],
];

describe('French ordinary words are no names', () => {
  it.each(cases)('%s: %s', (_what, text, stretch, expected) => {
    const vault = new PlaceholderVault('c');
    const rules = new Scrubber().collect(text, vault, defaultViewSettings);
    expect(foundOriginals(rules)).toEqual([...expected].sort());
    const withModel = new Scrubber().collect(text, vault, defaultViewSettings, modelSpansOf(text, stretch));
    expect(foundOriginals(withModel)).toEqual([...expected].sort());
  });
});
