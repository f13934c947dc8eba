// Check-digit tests for payment cards and IBANs.

export function luhnValid(text: string): boolean {
  const digits = text.replace(/\D/g, '');
  if (digits.length < 13 || digits.length > 19) return false;
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    let d = digits.charCodeAt(digits.length - 1 - i) - 48;
    if (i % 2 === 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum % 10 === 0;
}

function inRange(digits: string, width: number, low: number, high: number): boolean {
  const n = Number(digits.slice(0, width));
  return n >= low && n <= high;
}

function longCardIssuer(d: string): boolean {
  return (
    d.startsWith('62') ||
    d.startsWith('6011') ||
    inRange(d, 3, 644, 649) ||
    d.startsWith('65') ||
    inRange(d, 4, 3528, 3589) ||
    d.startsWith('50') ||
    inRange(d, 2, 56, 59) ||
    d.startsWith('6')
  );
}

export function cardNumberValid(text: string): boolean {
  if (!luhnValid(text)) return false;
  const d = text.replace(/\D/g, '');
  switch (d.length) {
    case 16:
      return true;
    case 13:
      return d.startsWith('4');
    case 14:
      return (
        inRange(d, 3, 300, 305) ||
        d.startsWith('3095') ||
        d.startsWith('36') ||
        d.startsWith('38') ||
        d.startsWith('39')
      );
    case 15:
      return d.startsWith('34') || d.startsWith('37') || d.startsWith('2131') || d.startsWith('1800');
    case 17:
    case 18:
      return longCardIssuer(d);
    case 19:
      return longCardIssuer(d) || d.startsWith('4');
    default:
      return false;
  }
}

// ISO 13616 / ISO 7064 MOD 97-10.
export function ibanValid(text: string): boolean {
  const iban = text.replace(/\s/g, '').toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$/.test(iban)) return false;
  const moved = iban.slice(4) + iban.slice(0, 4);
  let remainder = 0;
  for (const ch of moved) {
    const code = ch.charCodeAt(0);
    const value = code >= 65 ? String(code - 55) : ch;
    for (const digit of value) remainder = (remainder * 10 + (digit.charCodeAt(0) - 48)) % 97;
  }
  return remainder === 1;
}
