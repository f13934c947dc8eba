// Names written family name first, as Vietnamese, Chinese and Korean names are in romanised form,
// with or without their diacritics: the family name and every given syllable are one finding, so
// that no syllable is left when another pass took a part of the name.
import type { Finding } from './types';

const vietnameseFamilies = `nguyễn nguyen trần tran lê le phạm pham hoàng hoang huỳnh huynh phan vũ vu võ vo đặng dang
bùi bui đỗ do hồ ho ngô ngo dương duong lý ly trương truong đinh dinh lâm lam mai`;
const chineseFamilies = `wang li zhang liu chen yang huang zhao wu zhou xu sun ma zhu hu guo he lin gao luo zheng
liang xie song tang han feng deng cao peng zeng xiao tian dong pan yuan cai jiang yu du ye cheng wei su lu ding ren
shen yao jin fang qian`;
const koreanFamilies = `kim lee yi park pak choi choe jung jeong chung kang cho jo yoon yun jang lim im han oh seo
shin kwon hwang ahn song yoo hong jeon moon mun yang son bae baek heo nam`;
const setOf = (list: string) => new Set(list.split(/\s+/).filter(Boolean));
const vietnamese = setOf(vietnameseFamilies);
const chinese = setOf(chineseFamilies);
const korean = setOf(koreanFamilies);

// The Vietnamese middle names that open a given name, written with or without diacritics.
const vietnameseMiddle = setOf(`thị thi văn van thu quang minh ngọc ngoc đức duc hữu huu xuân xuan thanh kim mai anh bảo
bao gia hồng hong công cong đình dinh tuấn tuan hải hai phương phuong trung quốc quoc hoàng hoang nhật nhat thùy thuy`);
// Letters only Vietnamese writes among the languages served.
const vietnameseLetters = /[ạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹđơưĐƠƯ]/u;
const syllable = /^\p{Lu}[\p{Ll}\p{M}]{0,6}$/u;
// One to three pinyin syllables.
const pinyin =
  /^(?:(?:zh|ch|sh|[bpmfdtnlgkhjqxrzcsyw])?(?:iang|iong|uang|ang|eng|ing|ong|iao|ian|uai|uan|ai|ei|ao|ou|an|en|er|ia|ie|iu|in|ua|uo|ui|un|ue|a|o|e|i|u|ü|v)){1,3}$/u;
const koreanGiven = /^\p{Lu}\p{Ll}+-\p{Ll}+$/u;

// A capitalised word and, looked at without taking them, the capitalised words after it: each
// word is tried as a family name in turn.
const candidate = /(?<![\p{L}\p{M}'’-])(\p{Lu}[\p{Ll}\p{M}]*)(?=((?:[ \t]+\p{Lu}[\p{Ll}\p{M}]*(?:-\p{Ll}+)?){1,3}))/gu;

// How many of the words after a family name are its given name, or 0.
function givenLength(family: string, words: readonly string[]): number {
  const key = family.toLowerCase();
  if (korean.has(key) && koreanGiven.test(words[0])) return 1;
  if (vietnamese.has(key)) {
    const first = words[0];
    if (!vietnameseMiddle.has(first.toLowerCase()) && !vietnameseLetters.test(first)) return 0;
    let n = 0;
    while (n < words.length && n < 3 && syllable.test(words[n])) n++;
    return n >= 2 || vietnameseLetters.test(first) || vietnameseLetters.test(family) ? n : 0;
  }
  if (chinese.has(key) && pinyin.test(words[0].toLowerCase()) && words[0].length >= 2) return 1;
  return 0;
}

export function familyNameFirst(text: string): Finding[] {
  if (text.length > 200_000) return [];
  const out: Finding[] = [];
  for (const m of text.matchAll(candidate)) {
    const family = m[1];
    const words = m[2].trim().split(/[ \t]+/);
    const n = givenLength(family, words);
    if (n === 0) continue;
    const start = m.index!;
    let end = start + family.length;
    let at = end;
    for (let k = 0; k < n; k++) {
      at = text.indexOf(words[k], at);
      end = at + words[k].length;
      at = end;
    }
    out.push({
      start,
      end,
      type: 'PERSON_NAME',
      confidence: 0.86,
      original: text.slice(start, end),
      source: 'cue',
      proof: 'proposed',
      strength: 'strong',
    });
  }
  return out;
}
