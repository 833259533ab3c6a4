#!/usr/bin/env perl
# Keeps each translation with the text it was made for. po/translated/LANG.txt records, for
# every translated entry of po/LANG.po, its msgid and a hash of its translation, as they stood
# when po/update.sh last ran. A msgid changed by hand in the sources and the catalogue alike
# gives msgmerge an exact match, so nothing turns fuzzy; the record still knows the old one.
#
#   check-translations.pl [FOLDER]           fails on a translation made for another msgid, a
#                                            translation not recorded, or a record left over
#   check-translations.pl --record [FOLDER]  (po/update.sh) marks each translation made for
#                                            another msgid fuzzy, with that msgid as its
#                                            previous one (#|), then records the catalogue
#
# FOLDER is laid out as po/ is (LINGUAS, the catalogues, translated/); po/ by default.
use strict;
use warnings;
use utf8;
use Digest::SHA qw(sha256_hex);
use Encode qw(encode_utf8);
use File::Basename qw(dirname);

binmode STDOUT, ':encoding(UTF-8)';
binmode STDERR, ':encoding(UTF-8)';
my $record = @ARGV && $ARGV[0] eq '--record' ? shift @ARGV : undef;
my $po = @ARGV ? $ARGV[0] : dirname(__FILE__);
my $shown = @ARGV ? "$po/" : 'po/';
my $faults = 0;

sub fault {
    print STDERR "FAIL: @_\n";
    $faults++;
}

sub unescape {
    my ($s) = @_;
    $s =~ s/\\(["\\nt])/$1 eq 'n' ? "\n" : $1 eq 't' ? "\t" : $1/ge;
    return $s;
}

# An entry's key in the record: msgctxt, msgid and msgid_plural on one line, escaped.
sub key_of {
    my ($e) = @_;
    my $key = (defined $e->{msgctxt} ? "$e->{msgctxt}\x04" : '') . $e->{msgid}
        . (defined $e->{msgid_plural} ? "\x00$e->{msgid_plural}" : '');
    $key =~ s/\\/\\\\/g;
    $key =~ s/\n/\\n/g;
    $key =~ s/\t/\\t/g;
    $key =~ s/\x04/\\004/g;
    $key =~ s/\x00/\\000/g;
    return $key;
}

# A key as people read it in a message.
sub shown_key {
    my ($key) = @_;
    $key =~ s/\\004/ | /g;
    $key =~ s/\\000/ | /g;
    return "\"$key\"";
}

# The catalogue as blocks of lines (entries and the header), each parsed.
sub read_catalogue {
    my ($file) = @_;
    open my $in, '<:encoding(UTF-8)', $file or die "$file: $!\n";
    local $/;
    my @blocks;
    for my $text (split /\n(?:[ \t]*\n)+/, <$in>) {
        my @lines = split /\n/, $text;
        my %e = (lines => \@lines, strs => [], flags => {});
        my $field;
        for (@lines) {
            if (/^#,(.*)$/) {
                $e{flags}{$_} = 1 for grep { $_ ne '' } map { s/^\s+|\s+$//gr } split /,/, $1;
            } elsif (/^#~/) {
                $e{obsolete} = 1;
            } elsif (/^(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?) "(.*)"$/) {
                my $text = unescape($2);
                $field = $1;
                if ($field =~ /^msgstr/) { push @{$e{strs}}, $text }
                else { $e{$field} = $text }
            } elsif (/^"(.*)"$/ && defined $field) {
                my $text = unescape($1);
                if ($field =~ /^msgstr/) { $e{strs}[-1] .= $text }
                else { $e{$field} .= $text }
            }
        }
        push @blocks, \%e;
    }
    return @blocks;
}

sub is_entry { my ($e) = @_; return defined $e->{msgid} && $e->{msgid} ne '' && !$e->{obsolete} }

sub is_translated {
    my ($e) = @_;
    return is_entry($e) && !$e->{flags}{fuzzy} && @{$e->{strs}} && !grep { $_ eq '' } @{$e->{strs}};
}

sub hash_of { return substr(sha256_hex(encode_utf8(join("\x00", @{$_[0]{strs}}))), 0, 16) }

sub read_record {
    my ($file) = @_;
    my %record;
    return %record unless -f $file;
    open my $in, '<:encoding(UTF-8)', $file or die "$file: $!\n";
    while (<$in>) {
        chomp;
        next if /^(#|$)/;
        my ($hash, $key) = /^([0-9a-f]{16})\t(.*)$/ or die "$file:$.: not HASH<tab>MSGID\n";
        $record{$key} = $hash;
    }
    return %record;
}

sub po_string {
    my ($s) = @_;
    $s =~ s/(["\\])/\\$1/g;
    $s =~ s/\n/\\n/g;
    $s =~ s/\t/\\t/g;
    return "\"$s\"";
}

sub unescape_key {
    my ($key) = @_;
    my %plain = ('\\' => '\\', n => "\n", t => "\t", '004' => "\x04", '000' => "\x00");
    $key =~ s/\\(\\|n|t|004|000)/$plain{$1}/g;
    return $key;
}

# Marks an entry fuzzy with `$old` (a record key) as the msgid it was translated from.
sub mark_fuzzy {
    my ($e, $old) = @_;
    my ($context, $rest) = unescape_key($old) =~ /^(?:(.*)\x04)?(.*)$/s;
    my ($id, $plural) = split /\x00/, $rest, 2;
    my @previous;
    push @previous, "#| msgctxt " . po_string($context) if defined $context;
    push @previous, "#| msgid " . po_string($id);
    push @previous, "#| msgid_plural " . po_string($plural) if defined $plural;
    my @lines = grep { !/^#\|/ } @{$e->{lines}};
    my ($flags) = grep { $lines[$_] =~ /^#,/ } 0 .. $#lines;
    if (defined $flags) {
        $lines[$flags] =~ s/^#,\s*/#, fuzzy, /;
    }
    my ($first) = grep { $lines[$_] =~ /^(?:msgctxt|msgid) / } 0 .. $#lines;
    splice @lines, $first, 0, (defined $flags ? () : '#, fuzzy'), @previous;
    $e->{lines} = \@lines;
    $e->{flags}{fuzzy} = 1;
}

sub write_file {
    my ($file, $text) = @_;
    open my $out, '>:encoding(UTF-8)', "$file.new" or die "$file.new: $!\n";
    print $out $text;
    close $out or die "$file.new: $!\n";
    rename "$file.new", $file or die "$file: $!\n";
}

open my $linguas, '<', "$po/LINGUAS" or die "$po/LINGUAS: $!\n";
my @languages = grep { $_ ne '' } map { s/#.*//r =~ s/^\s+|\s+$//gr } <$linguas>;
for my $lang (@languages) {
    my $file = "$po/$lang.po";
    my $recordFile = "$po/translated/$lang.txt";
    my @blocks = read_catalogue($file);
    my %record = read_record($recordFile);
    my %madeFor;
    push @{$madeFor{$record{$_}}}, $_ for sort keys %record;
    my %present = map { key_of($_) => 1 } grep { is_entry($_) } @blocks;
    my $marked = 0;
    my %reported;
    for my $e (grep { is_translated($_) } @blocks) {
        my $key = key_of($e);
        my $hash = hash_of($e);
        next if ($record{$key} // '') eq $hash;
        # Made for a msgid the catalogue no longer has: that msgid was changed under it.
        my ($old) = grep { !$present{$_} } @{$madeFor{$hash} // []};
        if (defined $old && $record) {
            mark_fuzzy($e, $old);
            $marked++;
        } elsif (defined $old) {
            $reported{$old} = 1;
            fault("${shown}$lang.po: the translation of " . shown_key($key) . ' was made for '
                . shown_key($old) . ': mark it fuzzy and review it (po/update.sh marks it)');
        } elsif (!$record) {
            fault("${shown}$lang.po: the translation of " . shown_key($key)
                . " is not recorded in ${shown}translated/$lang.txt: run po/update.sh");
        }
    }
    if ($record) {
        if ($marked) {
            write_file($file, join("\n\n", map { join("\n", @{$_->{lines}}) } @blocks) . "\n");
            print STDERR "po/$lang.po: $marked translation(s) made for another msgid marked fuzzy\n";
        }
        my %now = map { key_of($_) => hash_of($_) } grep { is_translated($_) } @blocks;
        write_file($recordFile,
            "# The msgid each translation of $lang.po was made for, and a hash of the translation;\n"
            . "# written by po/update.sh, checked by po/check-translations.pl.\n"
            . join('', map { "$now{$_}\t$_\n" } sort keys %now));
        next;
    }
    my %translated = map { key_of($_) => 1 } grep { is_translated($_) } @blocks;
    for my $key (sort keys %record) {
        next if $translated{$key} || $reported{$key};
        fault("${shown}translated/$lang.txt records " . shown_key($key)
            . " as translated, but ${shown}$lang.po has no such translation: run po/update.sh");
    }
}
exit 1 if $faults;
print "every translation is recorded with the msgid it was made for\n" unless $record;
