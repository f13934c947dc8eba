// Self-introductions (my name is, ich heiße, je m'appelle) and the names they introduce.
import { finding } from './name_finding';
import { nonOverlapping } from '../cue_text';
import type { Finding } from '../types';

interface IntroRow {
  kind: 'self' | 'title' | 'salutation' | 'label';
  re: RegExp;
  words: number;
  shape: 'capitalised' | 'caseless' | 'either';
}

const caselessName = String.raw`[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}\p{sc=Hangul}\p{sc=Arabic}\p{sc=Hebrew}\p{sc=Devanagari}\p{M}・ー-]`;

const introRows: IntroRow[] = [
  {
    kind: 'self',
    re: /(?:меня зовут|мене звати|με λένε|το όνομά μου είναι|nazywam się|mam na imię|jmenuji se|benim adım|adım|tên tôi là|tôi tên là)\s+/giu,
    words: 3,
    shape: 'capitalised',
  },
  { kind: 'self', re: /(?:اسمي|שמי|קוראים לי|मेरा नाम)\s+/gu, words: 3, shape: 'caseless' },
  { kind: 'self', re: /(?:我叫|我的名字是|我是|私の名前は|わたしは|僕は)/gu, words: 1, shape: 'caseless' },
  { kind: 'self', re: /(?:제 이름은|저는|나는)\s*/gu, words: 1, shape: 'caseless' },
  {
    kind: 'title',
    re: /(?:господин|госпожа|доктор|профессор|г-н|г-жа|κύριος|κυρία|κ\.|δρ\.?)\s+/giu,
    words: 3,
    shape: 'capitalised',
  },
  { kind: 'title', re: /(?:السيد|السيدة|الدكتور|מר|גברת|ד"ר|श्री|श्रीमती|डॉ\.?)\s+/gu, words: 2, shape: 'caseless' },
  {
    kind: 'salutation',
    re: /(?:^|\n)[ \t]*(?:здравствуйте|привет|добрый день|вітаю|привіт|γεια σου|αγαπητέ|αγαπητή|dzień dobry|cześć|ahoj|dobrý den|merhaba|sayın|xin chào|chào)[ \t]*,?[ \t]+/giu,
    words: 2,
    shape: 'capitalised',
  },
  {
    kind: 'label',
    re: /(?:^|\n)[ \t]*(?:full name|name|nom|nombre|nome|naam|姓名|名前|氏名|이름|الاسم|שם|नाम|имя|фио|imię i nazwisko|jméno|ad soyad|họ tên|όνομα)[ \t]*[:：][ \t]*/giu,
    words: 4,
    shape: 'either',
  },
];

// A pattern with `needs` finds nothing in a text that holds none of those strings; it is not
// tried there, as it would be at every blank of the text.
const suffixPatterns: Array<{ re: RegExp; kind: IntroRow['kind']; needs?: readonly string[] }> = [
  {
    re: /([\p{sc=Han}]{1,8}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=さん|様|さま|くん|ちゃん|氏)/gu,
    kind: 'title',
  },
  {
    re: /([\p{sc=Han}]{1,3}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=先生|女士|小姐|老师|老師|教授)/gu,
    kind: 'title',
  },
  {
    re: /([\p{sc=Han}]{1,8}|[\p{sc=Hiragana}\p{sc=Katakana}ー]{2,24})(?=と申します|といいます|と言います)/gu,
    kind: 'self',
  },
  { re: /([\p{sc=Hangul}]{2,4})(?=\s?씨)/gu, kind: 'title' },
  {
    re: /(?:^|[\s,])((?:\p{Lu}[\p{Ll}çğıöşü]+)(?:[ \t]+\p{Lu}[\p{Ll}çğıöşü]+)?)(?=[ \t]+(?:Bey|Hanım|Beyefendi|Hanımefendi)\b)/gu,
    kind: 'title',
    needs: ['Bey', 'Hanım'],
  },
  {
    re: /(?:שלום|היי|مرحبا|مرحباً|أهلا|أهلاً|नमस्ते|नमस्कार)[ \t]+([^\s,.!?:]+(?:[ \t]+[^\s,.!?:]+)?)(?=[ \t]*(?:[,.!?:]|\r?\n|$))/gu,
    kind: 'salutation',
  },
];

const notCaselessNames = new Set([
  '子',
  '小',
  '大',
  '方',
  '家族',
  '先生',
  '老师',
  '医生',
  '学生',
  '妈妈',
  '爸爸',
  '我',
  '你',
  '他',
  '她',
  '私',
  '彼',
  '彼女',
  '今日',
  '明日',
]);

const confidenceOf = { self: 0.93, title: 0.86, salutation: 0.86, label: 0.9 } as const;
const sourceOf = (kind: IntroRow['kind']): Finding['source'] => (kind === 'self' ? 'self' : 'cue');

// The expression that reads a name after a row's cue, built once per shape and length.
const nameAfterRes = new Map<string, RegExp>();
function nameAfterRe(row: IntroRow): RegExp {
  const id = `${row.shape}:${row.words}`;
  let re = nameAfterRes.get(id);
  if (!re) {
    const name =
      row.shape === 'caseless'
        ? `${caselessName}+`
        : row.shape === 'capitalised'
          ? String.raw`\p{Lu}[\p{Ll}\p{M}'’-]+`
          : String.raw`[\p{L}\p{M}'’-]+`;
    re = new RegExp(`^${name}(?:[ \\t]+${name}){0,${row.words - 1}}`, 'u');
    nameAfterRes.set(id, re);
  }
  return re;
}

function readNameAfter(text: string, at: number, row: IntroRow): [number, number] | undefined {
  const rest = text.slice(at, at + 200).split(/\r?\n/)[0];
  if (row.shape === 'caseless') {
    const m = nameAfterRe(row).exec(rest);
    if (!m) return undefined;
    let s = m[0];
    if (row.words === 1) s = s.replace(/(?:です|だ|입니다|이에요|예요|이라고.*|라고.*|입니다.*)$/u, '');
    return s ? [at, at + s.length] : undefined;
  }
  const m = nameAfterRe(row).exec(rest);
  return m ? [at, at + m[0].length] : undefined;
}

const caselessScriptOnly = new RegExp(`^(?:${caselessName}|[ \\t])+$`, 'u');
const caselessChar = new RegExp(caselessName, 'u');
const isCaselessScript = (s: string) => caselessScriptOnly.test(s) && [...s].length >= 2;

export function repeatCaseless(text: string, found: Finding[], drop: number): Finding[] {
  const out = [...found];
  const names = new Set(found.map((f) => f.original).filter(isCaselessScript));
  for (const name of names) {
    const source = found.find((f) => f.original === name)!;
    let at = text.indexOf(name);
    while (at >= 0) {
      const end = at + name.length;
      const open = (c: string | undefined) => !c || !caselessChar.test(c);
      if (open(text[at - 1]) && open(text[end]) && !out.some((f) => f.start < end && at < f.end))
        out.push({ ...finding(text, at, end, source.confidence - drop, source.source), proof: source.proof });
      at = text.indexOf(name, end);
    }
  }
  return out;
}

export function selfIntroductions(text: string): Finding[] {
  const found: Finding[] = [];
  for (const row of introRows) {
    for (const m of text.matchAll(row.re)) {
      const span = readNameAfter(text, m.index! + m[0].length, row);
      if (!span) continue;
      const surface = text.slice(span[0], span[1]).trim();
      if (!surface || notCaselessNames.has(surface)) continue;
      found.push(finding(text, span[0], span[0] + surface.length, confidenceOf[row.kind], sourceOf(row.kind)));
    }
  }
  for (const p of suffixPatterns) {
    if (p.needs && !p.needs.some((s) => text.includes(s))) continue;
    for (const m of text.matchAll(p.re)) {
      const name = m[1];
      if (notCaselessNames.has(name)) continue;
      const start = m.index! + m[0].indexOf(name);
      found.push(finding(text, start, start + name.length, confidenceOf[p.kind], sourceOf(p.kind)));
    }
  }
  return repeatCaseless(text, nonOverlapping(found), 0.02);
}
