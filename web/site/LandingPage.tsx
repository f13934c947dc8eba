// The public site's landing page ("/" in the browser build).
import type { ReactNode } from 'react';
import siteMark from './images/site-mark.png';
import {
  LANDING_CLOSING,
  LANDING_FAQ,
  LANDING_FEATURES,
  LANDING_HERO,
  LANDING_MODES,
  LANDING_PRIVACY,
} from './landing_texts';
import { PublicFooter, PublicHeader, SiteLink } from './SiteChrome';
import { SiteIcon } from './site_icons';
import './site.css';

function Section({ id, title, tint, children }: { id: string; title: string; tint?: boolean; children: ReactNode }) {
  return (
    <section id={id} className={tint ? 'lp-section lp-section-tint' : 'lp-section'} aria-labelledby={`${id}-title`}>
      <h2 id={`${id}-title`}>{title}</h2>
      {children}
    </section>
  );
}

function Hero() {
  const h = LANDING_HERO;
  return (
    <section className="lp-hero" aria-labelledby="hero-title">
      <div className="lp-hero-copy">
        <p className="lp-kicker">{h.kicker}</p>
        <h1 id="hero-title">{h.title}</h1>
        <p className="lp-lead">{h.lead}</p>
      </div>
      <figure className="lp-demo" aria-label={h.demoLabel}>
        <div className="lp-phone">
          <div className="lp-phone-top">
            <img src={siteMark} width={22} height={22} alt="" />
            <span className="lp-chip">{h.chip}</span>
          </div>
          <p className="lp-bubble lp-bubble-user">{h.ask}</p>
          <p className="lp-bubble">{h.reply}</p>
          <div className="lp-followups">
            {h.followUps.map((text) => (
              <span key={text} className="lp-chip">
                {text}
              </span>
            ))}
          </div>
          <div className="lp-composer">{h.composer}</div>
        </div>
        <div className="lp-float">
          <span className="lp-chip lp-chip-kloak">{h.cardChip}</span>
          <p className="lp-float-title">{h.cardTitle}</p>
          <p className="lp-float-sample">{h.sample}</p>
          <p className="lp-float-masked">{h.masked}</p>
        </div>
      </figure>
    </section>
  );
}

export function LandingPage() {
  return (
    <div className="lp">
      <PublicHeader current="home" mainId="lp-main" />
      <main id="lp-main" className="lp-main">
        <Hero />
        <Section id="features" title="Help with the everyday">
          <p className="lp-lead">One app for the questions, writing and small jobs that fill a day.</p>
          <ul className="lp-cards">
            {LANDING_FEATURES.map((card) => (
              <li key={card.name} className="lp-card">
                <SiteIcon name={card.icon} className="lp-icon" />
                <h3>{card.name}</h3>
                <p>{card.text}</p>
              </li>
            ))}
          </ul>
        </Section>
        <Section id="modes" title="Two ways to chat" tint>
          <div className="lp-modes">
            {LANDING_MODES.map((mode) => (
              <article key={mode.name} className="lp-card lp-mode">
                <span className={mode.struck ? 'lp-chip lp-chip-kloak' : 'lp-chip'}>{mode.chip}</span>
                <h3>{mode.name}</h3>
                <p>{mode.text}</p>
                <p className="lp-sample">
                  <span className={mode.struck ? 'lp-struck' : undefined}>{LANDING_HERO.sample}</span>
                  <SiteIcon name="arrow" className="lp-icon-small" />
                  <span>{mode.struck ? LANDING_HERO.masked : LANDING_HERO.sample}</span>
                </p>
                <ul className="lp-points">
                  {mode.points.map((point) => (
                    <li key={point}>{point}</li>
                  ))}
                </ul>
              </article>
            ))}
          </div>
        </Section>
        <Section id="privacy" title={LANDING_PRIVACY.title}>
          <ul className="lp-checks">
            {LANDING_PRIVACY.points.map((point) => (
              <li key={point}>
                <SiteIcon name="check" className="lp-icon-small" />
                {point}
              </li>
            ))}
          </ul>
          <p className="lp-note">{LANDING_PRIVACY.note}</p>
          <p>
            <SiteLink path="/privacy">{LANDING_PRIVACY.link}</SiteLink>
          </p>
        </Section>
        <Section id="faq" title="Questions">
          {LANDING_FAQ.map((entry) => (
            <details key={entry.question} className="lp-faq">
              <summary>{entry.question}</summary>
              <p>{entry.answer}</p>
            </details>
          ))}
        </Section>
        <section className="lp-closing" aria-labelledby="closing-title">
          <img src={siteMark} width={56} height={56} alt="" />
          <h2 id="closing-title">{LANDING_CLOSING.title}</h2>
          <p>{LANDING_CLOSING.honesty}</p>
          <p>
            {LANDING_CLOSING.invite} <SiteLink path="/app">{LANDING_CLOSING.signIn}</SiteLink> ·{' '}
            <SiteLink path="/access">{LANDING_CLOSING.ask}</SiteLink>
          </p>
        </section>
      </main>
      <PublicFooter current="home" />
    </div>
  );
}
