// The PowerPoint writer: a PresentationML package written part by part from a deck, with its
// own theme, master, two layouts and, when any slide has notes, a notes master. Pure.
import { buildDeck, type DeckBullet, type DeckLink, type DeckSlide } from './pptx_deck';
import { XML_HEADER, xmlText } from './xml_text';
import { zipPackage, type PackagePart } from './zip_package';

const NS_A = 'http://schemas.openxmlformats.org/drawingml/2006/main';
const NS_R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const NS_P = 'http://schemas.openxmlformats.org/presentationml/2006/main';
const NS_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
const NAMESPACES = `xmlns:a="${NS_A}" xmlns:r="${NS_R}" xmlns:p="${NS_P}"`;
const CT = 'application/vnd.openxmlformats-officedocument.presentationml';

const ACCENT = '0F766E';
const SLIDE_W = 12192000;
const SLIDE_H = 6858000;

type Rel = { type: string; target: string; external?: true };
/** The relationship id of a link's address on the slide being written. */
type LinkId = (href: string) => string;

function relsXml(rels: readonly Rel[]): string {
  const items = rels
    .map((r, i) => {
      const type = r.type.startsWith('http') ? r.type : `${NS_R}/${r.type}`;
      const mode = r.external ? ' TargetMode="External"' : '';
      return `<Relationship Id="rId${i + 1}" Type="${type}" Target="${xmlText(r.target)}"${mode}/>`;
    })
    .join('');
  return `${XML_HEADER}<Relationships xmlns="${NS_REL}">${items}</Relationships>`;
}

const xfrm = (x: number, y: number, cx: number, cy: number) =>
  `<a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm>`;
const groupStart =
  '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>';
const rect = '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>';

function placeholder(id: number, name: string, ph: string, spPr: string, body: string, bodyPr = '<a:bodyPr/>'): string {
  return `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${name}"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr>${ph}</p:nvPr></p:nvSpPr><p:spPr>${spPr}</p:spPr><p:txBody>${bodyPr}<a:lstStyle/>${body}</p:txBody></p:sp>`;
}

function accentBar(id: number, y: number): string {
  return `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="Accent Bar"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>${xfrm(609600, y, 914400, 54864)}${rect}<a:solidFill><a:schemeClr val="accent1"/></a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>`;
}

const run = (text: string, props = '') =>
  text ? `<a:r><a:rPr lang="en-US"${props}/><a:t>${xmlText(text)}</a:t></a:r>` : '';
const paragraph = (text: string) => `<a:p>${run(text)}<a:endParaRPr lang="en-US"/></a:p>`;

// The text in pieces, each link's text a piece that opens its address.
function linkPieces(text: string, links: readonly DeckLink[]): { text: string; href?: string }[] {
  const pieces: { text: string; href?: string }[] = [];
  let rest = text;
  for (;;) {
    const next = links
      .map((link) => ({ link, at: rest.indexOf(link.text) }))
      .filter((m) => m.at >= 0)
      .sort((a, b) => a.at - b.at)[0];
    if (!next) break;
    if (next.at > 0) pieces.push({ text: rest.slice(0, next.at) });
    pieces.push({ text: next.link.text, href: next.link.href });
    rest = rest.slice(next.at + next.link.text.length);
  }
  if (rest) pieces.push({ text: rest });
  return pieces;
}

const linkRun = (text: string, props: string, id: string) =>
  `<a:r><a:rPr lang="en-US"${props}><a:hlinkClick r:id="${id}"/></a:rPr><a:t>${xmlText(text)}</a:t></a:r>`;

// "**bold**" inside a bullet makes a bold run; a link's text opens its address.
function bulletParagraph(bullet: DeckBullet, linkId: LinkId): string {
  const runs = bullet.text
    .split('**')
    .flatMap((part, i) => {
      const props = bullet.bold || i % 2 === 1 ? ' b="1"' : '';
      return linkPieces(part, bullet.links ?? []).map((piece) =>
        piece.href ? linkRun(piece.text, props, linkId(piece.href)) : run(piece.text, props),
      );
    })
    .join('');
  return `<a:p>${bullet.level ? '<a:pPr lvl="1"/>' : ''}${runs}<a:endParaRPr lang="en-US"/></a:p>`;
}

const CODE_RUN = ' sz="1400"><a:latin typeface="Courier New"/><a:cs typeface="Courier New"/></a:rPr';

// A line of code: no bullet, Courier New, its leading spaces kept.
function codeParagraph(line: string): string {
  const text = line ? `<a:r><a:rPr lang="en-US"${CODE_RUN}><a:t>${xmlText(line)}</a:t></a:r>` : '';
  return `<a:p><a:pPr marL="0" indent="0"><a:spcBef><a:spcPts val="0"/></a:spcBef><a:buNone/></a:pPr>${text}<a:endParaRPr lang="en-US" sz="1400"/></a:p>`;
}

function slideXml(slide: DeckSlide, linkId: LinkId): string {
  let shapes: string;
  if (slide.kind === 'title') {
    shapes =
      placeholder(2, 'Title 1', '<p:ph type="ctrTitle"/>', '', paragraph(slide.title)) +
      placeholder(3, 'Subtitle 2', '<p:ph type="subTitle" idx="1"/>', '', paragraph(slide.subtitle));
  } else if (slide.kind === 'bullets') {
    const body = slide.bullets.length
      ? slide.bullets.map((bullet) => bulletParagraph(bullet, linkId)).join('')
      : '<a:p><a:endParaRPr lang="en-US"/></a:p>';
    shapes =
      placeholder(2, 'Title 1', '<p:ph type="title"/>', '', paragraph(slide.title)) +
      placeholder(3, 'Content 2', '<p:ph idx="1"/>', '', body, '<a:bodyPr><a:normAutofit/></a:bodyPr>');
  } else if (slide.kind === 'code') {
    shapes =
      placeholder(2, 'Title 1', '<p:ph type="title"/>', '', paragraph(slide.title)) +
      placeholder(
        3,
        'Content 2',
        '<p:ph idx="1"/>',
        '',
        slide.lines.map(codeParagraph).join(''),
        '<a:bodyPr><a:normAutofit/></a:bodyPr>',
      );
  } else {
    const columns = Math.max(...slide.rows.map((r) => r.length));
    const width = Math.floor(10972800 / columns);
    const grid = Array.from({ length: columns }, () => `<a:gridCol w="${width}"/>`).join('');
    const border = '<a:lnB w="9525"><a:solidFill><a:srgbClr val="E5E7EB"/></a:solidFill></a:lnB>';
    const rows = slide.rows
      .map((row, r) => {
        const head = r === 0;
        const cells = Array.from({ length: columns }, (_, c) => {
          const props = ` sz="1400"${head ? ' b="1"' : ''}`;
          const color = head ? 'FFFFFF' : '1F2937';
          const text = row[c] ?? '';
          const textRun = text
            ? `<a:r><a:rPr lang="en-US"${props}><a:solidFill><a:srgbClr val="${color}"/></a:solidFill></a:rPr><a:t>${xmlText(text)}</a:t></a:r>`
            : '';
          const fill = head
            ? '<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>'
            : '<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill>';
          return `<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>${textRun}<a:endParaRPr lang="en-US" sz="1400"/></a:p></a:txBody><a:tcPr>${border}${fill}</a:tcPr></a:tc>`;
        }).join('');
        return `<a:tr h="457200">${cells}</a:tr>`;
      })
      .join('');
    shapes =
      placeholder(2, 'Title 1', '<p:ph type="title"/>', '', paragraph(slide.title)) +
      `<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="3" name="Table 2"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="609600" y="1600200"/><a:ext cx="${width * columns}" cy="${457200 * slide.rows.length}"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr firstRow="1"/><a:tblGrid>${grid}</a:tblGrid>${rows}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>`;
  }
  return `${XML_HEADER}<p:sld ${NAMESPACES}><p:cSld><p:spTree>${groupStart}${shapes}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>`;
}

function notesXml(notes: readonly string[]): string {
  const body = notes
    .flatMap((n) => n.split('\n'))
    .map(paragraph)
    .join('');
  return `${XML_HEADER}<p:notes ${NAMESPACES}><p:cSld><p:spTree>${groupStart}<p:sp><p:nvSpPr><p:cNvPr id="2" name="Slide Image Placeholder 1"/><p:cNvSpPr><a:spLocks noGrp="1" noRot="1" noChangeAspect="1"/></p:cNvSpPr><p:nvPr><p:ph type="sldImg"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>${placeholder(3, 'Notes Placeholder 2', '<p:ph type="body" idx="1"/>', '', body)}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>`;
}

function themeXml(name: string): string {
  const colors: [string, string][] = [
    ['dk1', '1F2937'],
    ['lt1', 'FFFFFF'],
    ['dk2', '374151'],
    ['lt2', 'F3F4F6'],
    ['accent1', ACCENT],
    ['accent2', '4B5563'],
    ['accent3', '9CA3AF'],
    ['accent4', '115E59'],
    ['accent5', '5EEAD4'],
    ['accent6', 'D1D5DB'],
    ['hlink', ACCENT],
    ['folHlink', '6B7280'],
  ];
  const scheme = colors.map(([k, v]) => `<a:${k}><a:srgbClr val="${v}"/></a:${k}>`).join('');
  const font = '<a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/>';
  const fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>';
  const line = `<a:ln w="6350">${fill}</a:ln>`;
  return `${XML_HEADER}<a:theme xmlns:a="${NS_A}" name="${name}"><a:themeElements><a:clrScheme name="${name}">${scheme}</a:clrScheme><a:fontScheme name="${name}"><a:majorFont>${font}</a:majorFont><a:minorFont>${font}</a:minorFont></a:fontScheme><a:fmtScheme name="${name}"><a:fillStyleLst>${fill.repeat(3)}</a:fillStyleLst><a:lnStyleLst>${line.repeat(3)}</a:lnStyleLst><a:effectStyleLst>${'<a:effectStyle><a:effectLst/></a:effectStyle>'.repeat(3)}</a:effectStyleLst><a:bgFillStyleLst>${fill.repeat(3)}</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>`;
}

const clrMap =
  '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>';

function masterXml(): string {
  const title = placeholder(
    2,
    'Title Placeholder 1',
    '<p:ph type="title"/>',
    xfrm(609600, 457200, 10972800, 868680) + rect,
    paragraph('Title'),
    '<a:bodyPr anchor="b"/>',
  );
  const body = placeholder(
    3,
    'Text Placeholder 2',
    '<p:ph type="body" idx="1"/>',
    xfrm(609600, 1600200, 10972800, 4800600) + rect,
    paragraph('Text'),
  );
  const level = (n: number, marL: number, indent: number, size: number) =>
    `<a:lvl${n}pPr marL="${marL}" indent="${indent}"><a:spcBef><a:spcPts val="1000"/></a:spcBef><a:buClr><a:schemeClr val="accent1"/></a:buClr><a:buFont typeface="Arial"/><a:buChar char="\u2022"/><a:defRPr sz="${size}"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="+mn-lt"/></a:defRPr></a:lvl${n}pPr>`;
  return `${XML_HEADER}<p:sldMaster ${NAMESPACES}><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>${groupStart}${title}${body}${accentBar(4, 1371600)}</p:spTree></p:cSld>${clrMap}<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/><p:sldLayoutId id="2147483650" r:id="rId2"/></p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr algn="l"><a:defRPr sz="3200" b="1"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="+mj-lt"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle>${level(1, 342900, -342900, 2200)}${level(2, 742950, -285750, 1800)}</p:bodyStyle><p:otherStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr></p:otherStyle></p:txStyles></p:sldMaster>`;
}

function titleLayoutXml(): string {
  const title = placeholder(
    2,
    'Title 1',
    '<p:ph type="ctrTitle"/>',
    xfrm(609600, 2057400, 10972800, 1554480),
    paragraph('Title'),
    '<a:bodyPr anchor="b"/>',
  ).replace('<a:lstStyle/>', '<a:lstStyle><a:lvl1pPr algn="l"><a:defRPr sz="4400" b="1"/></a:lvl1pPr></a:lstStyle>');
  const subtitle = placeholder(
    3,
    'Subtitle 2',
    '<p:ph type="subTitle" idx="1"/>',
    xfrm(609600, 3931920, 10972800, 1143000),
    paragraph('Subtitle'),
  ).replace(
    '<a:lstStyle/>',
    '<a:lstStyle><a:lvl1pPr marL="0" indent="0"><a:buNone/><a:defRPr sz="2000"><a:solidFill><a:srgbClr val="6B7280"/></a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle>',
  );
  return `${XML_HEADER}<p:sldLayout ${NAMESPACES} type="title" preserve="1" showMasterSp="0"><p:cSld name="Title Slide"><p:spTree>${groupStart}${title}${subtitle}${accentBar(4, 3749040)}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>`;
}

function contentLayoutXml(): string {
  const title = placeholder(2, 'Title 1', '<p:ph type="title"/>', '', paragraph('Title'));
  const body = placeholder(3, 'Content Placeholder 2', '<p:ph idx="1"/>', '', paragraph('Text'));
  return `${XML_HEADER}<p:sldLayout ${NAMESPACES} type="obj" preserve="1"><p:cSld name="Title and Content"><p:spTree>${groupStart}${title}${body}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>`;
}

function notesMasterXml(): string {
  const image = `<p:sp><p:nvSpPr><p:cNvPr id="2" name="Slide Image Placeholder 1"/><p:cNvSpPr><a:spLocks noGrp="1" noRot="1" noChangeAspect="1"/></p:cNvSpPr><p:nvPr><p:ph type="sldImg" idx="2"/></p:nvPr></p:nvSpPr><p:spPr>${xfrm(381000, 685800, 6096000, 3429000)}${rect}<a:noFill/><a:ln w="12700"><a:solidFill><a:prstClr val="black"/></a:solidFill></a:ln></p:spPr></p:sp>`;
  const body = placeholder(
    3,
    'Notes Placeholder 2',
    '<p:ph type="body" idx="1"/>',
    xfrm(685800, 4343400, 5486400, 4114800) + rect,
    paragraph('Notes'),
  );
  return `${XML_HEADER}<p:notesMaster ${NAMESPACES}><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>${groupStart}${image}${body}</p:spTree></p:cSld>${clrMap}<p:notesStyle><a:lvl1pPr marL="0"><a:defRPr sz="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="+mn-lt"/></a:defRPr></a:lvl1pPr></p:notesStyle></p:notesMaster>`;
}

export function deckPptx(title: string, slides: readonly DeckSlide[]): Uint8Array {
  const noted = slides.map((s) => s.kind !== 'title' && s.notes.length > 0);
  const anyNotes = noted.some(Boolean);
  const presRels: Rel[] = [
    { type: 'slideMaster', target: 'slideMasters/slideMaster1.xml' },
    { type: 'theme', target: 'theme/theme1.xml' },
    { type: 'presProps', target: 'presProps.xml' },
    { type: 'viewProps', target: 'viewProps.xml' },
    { type: 'tableStyles', target: 'tableStyles.xml' },
    ...(anyNotes ? [{ type: 'notesMaster', target: 'notesMasters/notesMaster1.xml' }] : []),
  ];
  const firstSlideRel = presRels.length + 1;
  slides.forEach((_, i) => presRels.push({ type: 'slide', target: `slides/slide${i + 1}.xml` }));

  const overrides: [string, string][] = [
    ['/ppt/presentation.xml', `${CT}.presentation.main+xml`],
    ['/docProps/core.xml', 'application/vnd.openxmlformats-package.core-properties+xml'],
    ['/docProps/app.xml', 'application/vnd.openxmlformats-officedocument.extended-properties+xml'],
    ['/ppt/presProps.xml', `${CT}.presProps+xml`],
    ['/ppt/viewProps.xml', `${CT}.viewProps+xml`],
    ['/ppt/tableStyles.xml', `${CT}.tableStyles+xml`],
    ['/ppt/theme/theme1.xml', 'application/vnd.openxmlformats-officedocument.theme+xml'],
    ['/ppt/slideMasters/slideMaster1.xml', `${CT}.slideMaster+xml`],
    ['/ppt/slideLayouts/slideLayout1.xml', `${CT}.slideLayout+xml`],
    ['/ppt/slideLayouts/slideLayout2.xml', `${CT}.slideLayout+xml`],
  ];
  if (anyNotes) {
    overrides.push(['/ppt/notesMasters/notesMaster1.xml', `${CT}.notesMaster+xml`]);
    overrides.push(['/ppt/theme/theme2.xml', 'application/vnd.openxmlformats-officedocument.theme+xml']);
  }
  const slideParts: PackagePart[] = [];
  let notesCount = 0;
  slides.forEach((slide, i) => {
    const n = i + 1;
    overrides.push([`/ppt/slides/slide${n}.xml`, `${CT}.slide+xml`]);
    const rels: Rel[] = [
      { type: 'slideLayout', target: `../slideLayouts/slideLayout${slide.kind === 'title' ? 1 : 2}.xml` },
    ];
    if (noted[i] && slide.kind !== 'title') {
      notesCount += 1;
      rels.push({ type: 'notesSlide', target: `../notesSlides/notesSlide${n}.xml` });
      overrides.push([`/ppt/notesSlides/notesSlide${n}.xml`, `${CT}.notesSlide+xml`]);
      slideParts.push([`ppt/notesSlides/notesSlide${n}.xml`, notesXml(slide.notes)]);
      slideParts.push([
        `ppt/notesSlides/_rels/notesSlide${n}.xml.rels`,
        relsXml([
          { type: 'notesMaster', target: '../notesMasters/notesMaster1.xml' },
          { type: 'slide', target: `../slides/slide${n}.xml` },
        ]),
      ]);
    }
    const linkId: LinkId = (href) => {
      rels.push({ type: 'hyperlink', target: href, external: true });
      return `rId${rels.length}`;
    };
    slideParts.push([`ppt/slides/slide${n}.xml`, slideXml(slide, linkId)]);
    slideParts.push([`ppt/slides/_rels/slide${n}.xml.rels`, relsXml(rels)]);
  });

  const types = `${XML_HEADER}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>${overrides
    .map(([part, type]) => `<Override PartName="${part}" ContentType="${type}"/>`)
    .join('')}</Types>`;
  const slideIds = slides.map((_, i) => `<p:sldId id="${256 + i}" r:id="rId${firstSlideRel + i}"/>`).join('');
  const presentation = `${XML_HEADER}<p:presentation ${NAMESPACES} saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>${anyNotes ? '<p:notesMasterIdLst><p:notesMasterId r:id="rId6"/></p:notesMasterIdLst>' : ''}<p:sldIdLst>${slideIds}</p:sldIdLst><p:sldSz cx="${SLIDE_W}" cy="${SLIDE_H}"/><p:notesSz cx="6858000" cy="9144000"/><p:defaultTextStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr></p:defaultTextStyle></p:presentation>`;
  const parts: PackagePart[] = [
    ['[Content_Types].xml', types],
    [
      '_rels/.rels',
      relsXml([
        { type: 'officeDocument', target: 'ppt/presentation.xml' },
        {
          type: 'http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties',
          target: 'docProps/core.xml',
        },
        { type: 'extended-properties', target: 'docProps/app.xml' },
      ]),
    ],
    [
      'docProps/core.xml',
      `${XML_HEADER}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>${xmlText(title)}</dc:title><dc:creator>Orvane</dc:creator></cp:coreProperties>`,
    ],
    [
      'docProps/app.xml',
      `${XML_HEADER}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><PresentationFormat>Widescreen</PresentationFormat><Slides>${slides.length}</Slides><Notes>${notesCount}</Notes><Application>Orvane</Application></Properties>`,
    ],
    ['ppt/presentation.xml', presentation],
    ['ppt/_rels/presentation.xml.rels', relsXml(presRels)],
    ['ppt/presProps.xml', `${XML_HEADER}<p:presentationPr ${NAMESPACES}/>`],
    [
      'ppt/viewProps.xml',
      `${XML_HEADER}<p:viewPr ${NAMESPACES}><p:normalViewPr><p:restoredLeft sz="15620"/><p:restoredTop sz="94660"/></p:normalViewPr><p:gridSpacing cx="76200" cy="76200"/></p:viewPr>`,
    ],
    [
      'ppt/tableStyles.xml',
      `${XML_HEADER}<a:tblStyleLst xmlns:a="${NS_A}" def="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"/>`,
    ],
    ['ppt/theme/theme1.xml', themeXml('Orvane')],
    ['ppt/slideMasters/slideMaster1.xml', masterXml()],
    [
      'ppt/slideMasters/_rels/slideMaster1.xml.rels',
      relsXml([
        { type: 'slideLayout', target: '../slideLayouts/slideLayout1.xml' },
        { type: 'slideLayout', target: '../slideLayouts/slideLayout2.xml' },
        { type: 'theme', target: '../theme/theme1.xml' },
      ]),
    ],
    ['ppt/slideLayouts/slideLayout1.xml', titleLayoutXml()],
    [
      'ppt/slideLayouts/_rels/slideLayout1.xml.rels',
      relsXml([{ type: 'slideMaster', target: '../slideMasters/slideMaster1.xml' }]),
    ],
    ['ppt/slideLayouts/slideLayout2.xml', contentLayoutXml()],
    [
      'ppt/slideLayouts/_rels/slideLayout2.xml.rels',
      relsXml([{ type: 'slideMaster', target: '../slideMasters/slideMaster1.xml' }]),
    ],
    ...slideParts,
  ];
  if (anyNotes) {
    parts.push(['ppt/notesMasters/notesMaster1.xml', notesMasterXml()]);
    parts.push([
      'ppt/notesMasters/_rels/notesMaster1.xml.rels',
      relsXml([{ type: 'theme', target: '../theme/theme2.xml' }]),
    ]);
    parts.push(['ppt/theme/theme2.xml', themeXml('Orvane Notes')]);
  }
  return zipPackage(parts);
}

export function replyPptx(text: string, title?: string): Uint8Array {
  const deck = buildDeck(text, title);
  return deckPptx(deck.title, deck.slides);
}
