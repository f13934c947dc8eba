// More shapes of phones and addresses per language for the tuning part of the class corpus:
// international numbers dialled with 00 or with the trunk "(0)", slash and bracket groupings with
// blanks, and streets with no type word in the Nordic languages, Dutch, Catalan and German. Every
// number is made up.

const digits = (r, n) => Array.from({ length: n }, () => Math.floor(r() * 10)).join('');
const number = (r, low, high) => low + Math.floor(r() * (high - low + 1));

export const MORE_PHONES = {
  en: [
    (r) => `+44 (0)161 496 ${digits(r, 4)}`,
    (r) => `0044 20 7946 ${digits(r, 4)}`,
    (r) => `(0161) 496 ${digits(r, 4)}`,
  ],
  de: [
    (r) => `0171 / ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `0049 89 ${digits(r, 8)}`,
    (r) => `(089) ${digits(r, 3)} ${digits(r, 3)} ${digits(r, 2)}`,
  ],
  fr: [
    (r) => `+33 (0)6 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `0033 1 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
  ],
  it: [
    (r) => `06/${digits(r, 4)} ${digits(r, 4)}`,
    (r) => `0039 02 ${digits(r, 4)} ${digits(r, 4)}`,
    (r) => `+39 (0)2 ${digits(r, 4)} ${digits(r, 4)}`,
  ],
  es: [(r) => `91/${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`, (r) => `0034 612 ${digits(r, 3)} ${digits(r, 3)}`],
  pt: [(r) => `(+351) 21 ${digits(r, 3)} ${digits(r, 4)}`, (r) => `00351 912 ${digits(r, 3)} ${digits(r, 3)}`],
  nl: [
    (r) => `+31 (0)6 ${digits(r, 8)}`,
    (r) => `(0031) 20 ${digits(r, 3)} ${digits(r, 4)}`,
    (r) => `020 - ${digits(r, 3)} ${digits(r, 4)}`,
  ],
  sv: [
    (r) => `+46 (0)70-${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `0046 8 ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
  ],
  da: [
    (r) => `+45 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `0045 33 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
  ],
  nb: [
    (r) => `+47 ${number(r, 400, 999)} ${digits(r, 2)} ${digits(r, 3)}`,
    (r) => `0047 22 ${digits(r, 2)} ${digits(r, 2)} ${digits(r, 2)}`,
  ],
  pl: [
    (r) => `22/${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `(0-22) ${digits(r, 3)} ${digits(r, 2)} ${digits(r, 2)}`,
    (r) => `0048 601 ${digits(r, 3)} ${digits(r, 3)}`,
  ],
};

export const MORE_ADDRESSES = {
  de: [(r) => `Am Markt ${number(r, 1, 40)}, 28195 Bremen`, (r) => `Neuer Wall ${number(r, 1, 90)}, 20354 Hamburg`],
  es: [
    (r) => `Carrer de Sants ${number(r, 1, 300)}, 08014 Barcelona`,
    (r) => `Plaça del Sol ${number(r, 1, 20)}, 08012 Barcelona`,
  ],
  nl: [
    (r) => `Prinsengracht ${number(r, 1, 900)}, 1016 GV Amsterdam`,
    (r) => `Lange Voorhout ${number(r, 1, 100)}, 2514 EE Den Haag`,
    (r) => `Coolsingel ${number(r, 1, 120)}, 3011 AD Rotterdam`,
  ],
  sv: [
    (r) => `Drottninggatan ${number(r, 1, 120)}, 111 21 Stockholm`,
    (r) => `Ågatan ${number(r, 1, 60)}, 753 20 Uppsala`,
  ],
  da: [
    (r) => `Østerbrogade ${number(r, 1, 200)}, 2100 København Ø`,
    (r) => `Ærøgade ${number(r, 1, 30)}, 8000 Aarhus C`,
    (r) => `Åboulevarden ${number(r, 1, 90)}, 8000 Aarhus C`,
  ],
  nb: [
    (r) => `Åsveien ${number(r, 1, 60)}, 7020 Trondheim`,
    (r) => `Øvre Storgate ${number(r, 1, 40)}, 3018 Drammen`,
    (r) => `Bryggen ${number(r, 1, 30)}, 5003 Bergen`,
  ],
};
