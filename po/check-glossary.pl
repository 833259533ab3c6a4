#!/usr/bin/env perl
# Fails when a catalogue of po/LINGUAS leaves the words its glossary (po/glossary/LANG.txt)
# chose, or changes what every language keeps as it stands (po/glossary/kept.txt and the option
# names). po/glossary/README describes the files. Run from anywhere; prints every fault. An
# argument names another folder laid out as po/ is (LINGUAS, the catalogues, glossary/).
use strict;
use warnings;
use utf8;
use File::Basename qw(dirname);

binmode STDOUT, ':encoding(UTF-8)';
binmode STDERR, ':encoding(UTF-8)';
my $po = @ARGV ? $ARGV[0] : dirname(__FILE__);
my $shown = @ARGV ? "$po/" : 'po/';
my $faults = 0;

sub fault {
    print STDERR "FAIL: @_\n";
    $faults++;
}

sub lines_of {
    my ($file) = @_;
    open my $in, '<:encoding(UTF-8)', $file or die "$file: $!\n";
    my @lines = grep { !/^\s*(#|$)/ } map { s/\s+$//r } <$in>;
    return @lines;
}

sub list { return grep { $_ ne '' } map { s/^\s+|\s+$//gr } split /,/, $_[0] // '' }

# A PO string's text: escapes resolved.
sub unescape {
    my ($s) = @_;
    $s =~ s/\\(["\\nt])/$1 eq 'n' ? "\n" : $1 eq 't' ? "\t" : $1/ge;
    return $s;
}

# The entries of a catalogue, obsolete ones and the header left out: [msgid, [msgstr...]].
sub entries {
    my ($file) = @_;
    open my $in, '<:encoding(UTF-8)', $file or die "$file: $!\n";
    my (@entries, $entry, $field);
    while (<$in>) {
        if (/^(msgid|msgid_plural|msgstr(?:\[\d+\])?) "(.*)"$/) {
            if ($1 eq 'msgid') {
                push @entries, $entry if $entry;
                $entry = {id => '', strs => []};
            }
            $field = $1;
            my $text = unescape($2);
            if ($field eq 'msgid') { $entry->{id} = $text }
            elsif ($field eq 'msgid_plural') { $entry->{plural} = $text }
            else { push @{$entry->{strs}}, $text }
        } elsif (/^"(.*)"$/ && $entry) {
            my $text = unescape($1);
            if ($field eq 'msgid') { $entry->{id} .= $text }
            elsif ($field eq 'msgid_plural') { $entry->{plural} .= $text }
            else { $entry->{strs}[-1] .= $text }
        }
    }
    push @entries, $entry if $entry;
    return grep { $_->{id} ne '' } @entries;
}

# A text with its mnemonic marks taken out.
sub plain { return $_[0] =~ s/&(?=\S)//gr }

# What the words are looked for in: no mnemonic marks, no option names, and none of the values
# --solve, --tv and --codec take where a text names them (they are typed as they stand).
sub words {
    my ($text) = @_;
    $text = plain($text);
    $text =~ s/--solve (?:discs|duration)\b/ /g;
    $text =~ s/\b(?:discs or duration|pal or ntsc|mpeg4 or h264)\b/ /g;
    $text =~ s/--[a-z][a-z0-9-]*(?:=\S+)?/ /g;
    return $text;
}

# A whole word or phrase: no letter before it, no letter or apostrophe after it (so that a
# declined "bitrate'u" is not the bare "bitrate").
sub whole {
    my ($term, $exact) = @_;
    my $body = quotemeta $term;
    return $exact ? qr/(?<!\w)$body(?![\w'’])/ : qr/(?<!\w)$body(?![\w'’])/i;
}

my @kept = lines_of("$po/glossary/kept.txt");
for my $lang (lines_of("$po/LINGUAS")) {
    my $file = "$po/$lang.po";
    my @glossary;
    for my $line (lines_of("$po/glossary/$lang.txt")) {
        my ($english, $chosen, $never, $except, $more) = split /\|/, $line, -1;
        fault("${shown}glossary/$lang.txt: not English | the word used | never [| not in]: $line"),
            next
            unless defined $never && !defined $more;
        my @forms = list($english);
        push @glossary, {
            line => $line =~ s/\s+/ /gr,
            every => (@forms == 1 && $forms[0] eq '*'),
            english => [map { whole($_) } @forms],
            chosen => [list($chosen)],
            never => [map { /^"(.*)"$/ ? [$1, whole($1, 1)] : [$_, whole($_)] } list($never)],
            except => {map { $_ => 1 } list($except)},
        };
    }
    for my $entry (entries($file)) {
        my $id = $entry->{id};
        my $english = words(join "\n", $id, $entry->{plural} // ());
        for my $str (@{$entry->{strs}}) {
            my $said = words($str);
            my $where = "$shown$lang.po: \"$id\" -> \"$str\"" =~ s/\n/\\n/gr;
            for my $g (@glossary) {
                next unless $g->{every} || grep { $english =~ $_ } @{$g->{english}};
                next if $g->{except}{plain($id)};
                if (@{$g->{chosen}} && !grep { index(lc $said, lc $_) >= 0 } @{$g->{chosen}}) {
                    fault("$where: uses none of \"" . join('", "', @{$g->{chosen}}) .
                          "\" ($g->{line})");
                }
                for my $never (@{$g->{never}}) {
                    fault("$where: uses \"$never->[0]\" ($g->{line})") if $said =~ $never->[1];
                }
            }
            # What every language keeps: the option names and the placeholders of kept.txt.
            # An option name may go on with a hyphen of the language's ("--batch-Zeile").
            my %names = map { $_ => 1 } $id =~ /(--[a-z][a-z0-9-]*(?:=[A-Z]+)?)/g;
            for my $name (sort keys %names) {
                fault("$where: lacks \"$name\", which stays as it is")
                    unless $str =~ /(?<![\w-])\Q$name\E(?![\w=])/;
            }
            for my $token (grep { $id =~ whole($_, 1) } @kept) {
                fault("$where: lacks \"$token\", which stays as it is")
                    unless $str =~ /(?<![\w-])\Q$token\E(?!\w)/;
            }
        }
    }
}
exit 1 if $faults;
print "catalogues keep to their glossaries\n";
